// The fake WMS and its loopback HTTP server, built into this binary too.
#include "../wms/FakeWms.cpp"
#include "../net/FakeHttpServer.cpp"
