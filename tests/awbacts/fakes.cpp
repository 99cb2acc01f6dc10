// The courier fakes of the FAN Courier and DPD/Sameday client tests, shared with this binary.
#include "../dpd/FakeCouriers.cpp"
#include "../fan/FakeFanCourier.cpp"
#include "../net/FakeHttpServer.cpp"
