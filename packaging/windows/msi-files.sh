#!/usr/bin/env bash
# Writes wixl's list of the installer's files (component group ProgramFiles,
# into INSTALLDIR) for the folder NAME, run from the folder that holds NAME:
# wixl takes relative paths only.
#
# The subfolders' files come before the folder's own. Wine's installer
# removes a folder only as it removes the folder's last component in this
# order, so a subfolder listed after the program's own files (translations
# after tessaro2-cli.exe) would leave an empty Program Files\Tessaro2 behind
# after an uninstall.
#
# usage: msi-files.sh NAME >files.wxs
set -euo pipefail
find "$1" -type f | awk -F/ '{ print NF "\t" $0 }' | LC_ALL=C sort -k1,1nr -k2 | cut -f2- |
  wixl-heat -p "$1/" --component-group ProgramFiles --var var.SourceDir --directory-ref INSTALLDIR --win64
