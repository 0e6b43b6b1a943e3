#pragma once

#include "tests/support/screens/ScreenStoreTest.h"
#include "tests/support/webservice/DefaultPortWebService.h"

// A classic-screen test with the development web service on its default port,
// started once for the suite (the program runs in a network namespace of its own).
class WebServiceScreenTest : public ScreenStoreTest {
protected:
    static void SetUpTestSuite() {
        ScreenStoreTest::SetUpTestSuite();
        webService = new DefaultPortWebService();
    }
    static void TearDownTestSuite() {
        delete webService;
        webService = nullptr;
        ScreenStoreTest::TearDownTestSuite();
    }

    static inline DefaultPortWebService* webService = nullptr;
};
