#!/usr/bin/env bash
# Unquoted, the argument is split and globbed.
echo $1
