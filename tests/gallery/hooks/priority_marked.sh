#!/bin/sh
# Marks the primer with a priority attribute.
. "$(dirname "$0")/lib.sh"
HEADER='<note priority=\"high\">--- QOR Getting Started ---</note>'
hook_main
