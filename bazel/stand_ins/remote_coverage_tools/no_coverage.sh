#!/bin/sh
echo "error: coverage is not measured in this workspace; use bazel test" >&2
exit 1
