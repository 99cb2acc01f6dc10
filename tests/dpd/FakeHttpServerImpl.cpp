// The loopback HTTP server of the network tests, shared by these fakes.
#include "../net/FakeHttpServer.cpp"
