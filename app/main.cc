#include "app/startup.h"

int main(int argc, char** argv) { return quarix::InstallerMain(argc, argv); }
