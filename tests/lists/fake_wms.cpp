// The fake WMS and its loopback HTTP server, built into this binary too.
#include "../net/FakeHttpServer.cpp"
#include "../wms/FakeWms.cpp"
