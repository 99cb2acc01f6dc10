// The loopback HTTP server of the network tests, built into this binary too.
#include "../net/FakeHttpServer.cpp"
