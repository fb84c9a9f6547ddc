#!/bin/sh
# Tags the primer with a version other than the running one.
. "$(dirname "$0")/lib.sh"
VERSION_TAG='<version>1.0.0</version>'
hook_main
