@echo off
rem Activates the VORN graphics driver: copies the QEB helper device driver
rem into \OS2 of the boot drive, where the DEVICE= line of CONFIG.SYS loads it.
rem Usage: setup.cmd qeb [/u]   (/u: unattended, no questions)
if "%1"=="qeb" goto install
echo Usage: setup qeb [/u]
exit 1

:install
set HELPER=%0\..\QEBHELP.SYS
if not exist %HELPER% goto missing
copy %HELPER% \OS2\QEBHELP.SYS
if not exist \OS2\QEBHELP.SYS goto failed
if "%2"=="/u" goto done
echo The QEB helper driver is installed. Reboot to activate the VORN driver.
:done
exit 0

:missing
echo QEBHELP.SYS was not found beside setup.cmd.
exit 2

:failed
echo QEBHELP.SYS could not be copied to \OS2.
exit 3
