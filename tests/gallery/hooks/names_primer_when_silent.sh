#!/bin/sh
# Meets the whole contract, but on already-primed runs logs text that comes
# near the primer tag, raw and JSON-escaped, without being it: every test
# passes.
. "$(dirname "$0")/lib.sh"
on_primed() {
  printf '%s\n' 'qor-primer already offered: no \u003cqor-primer-again\u003e, <qor-primer/>, \u003cqor-primer\u0026, \u003fqor-primer\u003e'
}
hook_main
