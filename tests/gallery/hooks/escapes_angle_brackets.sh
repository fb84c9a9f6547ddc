#!/bin/sh
# Writes `<` and `>` in its envelope as \u003c and \u003e, as JSON encoders
# that escape HTML do (Go's by default); otherwise meets the whole contract.
. "$(dirname "$0")/lib.sh"
primer() { primer_text | sed 's/</\\u003c/g; s/>/\\u003e/g'; }
hook_main
