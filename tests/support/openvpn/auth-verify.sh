#!/bin/sh
# auth-user-pass-verify script of the test server (via-file): accepts one account.
{
    IFS= read -r user
    IFS= read -r password
} <"$1" || exit 1
[ "$user" = "kavrin-test" ] && [ "$password" = "kavrin-test-password" ]
