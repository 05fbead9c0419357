#!/bin/sh
# A stand-in renderer for the tests: it leaves the terminal raw, without echo and output line
# ends, then ends by SIGKILL, as no real renderer can be made to on purpose.
stty raw -echo -onlcr
kill -KILL $$
