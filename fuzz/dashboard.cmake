# The saved dashboard and the local settings file: readers of text the client does not control.
vantorra_fuzz(NAME fuzz_dashboard_read SOURCES dashboard_read.cpp LIBS vantorra_dashboard)
