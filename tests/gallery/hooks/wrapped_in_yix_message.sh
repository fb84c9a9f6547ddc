#!/bin/sh
# Wraps the primer in a single message tag with attributes.
. "$(dirname "$0")/lib.sh"
WRAP_BEFORE='<yix_message from=\"qor\">'; WRAP_AFTER='</yix_message>'
hook_main
