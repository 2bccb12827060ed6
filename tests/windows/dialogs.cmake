# Dialog tests.
