// The courier fakes of the FAN Courier and DPD/Sameday client tests, shared with this binary.
#include "../fan/FakeFanCourier.cpp"
#include "../dpd/FakeCouriers.cpp"
#include "../net/FakeHttpServer.cpp"
