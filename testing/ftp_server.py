#!/ usr / bin / python3
"""A throw-away anonymous FTP server for tests.

Usage: ftp_server.py ROOT COMMAND_LOG

Serves the folder ROOT read-only to anonymous logins on 127.0.0.1, on a port that the system
picks. Once it listens it prints that port on a line of its own, so the test that started it
needs neither a port guess nor a wait of fixed length. Every command line it receives is
appended to COMMAND_LOG as it arrives. When a file FILE has been sent and FILE.next exists,
FILE.next replaces FILE, so that a test can serve successive versions of one file without
acting between the transfers. It runs until it is killed.
"""
import os
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


def main():
    root, command_log = sys.argv[1], sys.argv[2]

    class Handler(FTPHandler):
        def pre_process_command(self, line, cmd, arg):
            with open(command_log, "a", encoding="latin-1") as log:
                log.write(line + "\n")
            super().pre_process_command(line, cmd, arg)

        def on_file_sent(self, file):
            if os.path.exists(file + ".next"):
                os.replace(file + ".next", file)

    authorizer = DummyAuthorizer()
    authorizer.add_anonymous(root)
    Handler.authorizer = authorizer
    server = FTPServer(("127.0.0.1", 0), Handler)
    print(server.address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
