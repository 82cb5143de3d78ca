// The developer server stand-in: canned replies on the API paths, recorded requests, and the form's
// double escaping undone for assertions.
#include "DeveloperServer.h"

#include "http/HttpClient.h"

#include <gtest/gtest.h>

namespace {

using devserver::DeveloperServer;

TEST(DeveloperServerTest, AnswersItsPathsAndReadsBackTwiceEscapedFormValues)
{
    DeveloperServer server;
    server.setReply("/user/login", "{\"returnStatus\":1,\"errorCode\":1001,\"errorMessage\":\"bad\"}");

    host::HttpRequest request;
    request.method = "POST";
    request.url = server.baseUrl() + "/user/login";
    // The caller escapes each value once, the form escapes it again.
    request.setFormBody({{"authValue", host::formEscape("a b&c")}, {"passwd", host::formEscape("\xe4\xb8\xad+%")}});
    const host::HttpResponse login = host::HttpClient::shared().send(request);
    ASSERT_TRUE(login.ok());
    EXPECT_EQ(login.body, "{\"returnStatus\":1,\"errorCode\":1001,\"errorMessage\":\"bad\"}");

    const auto recorded = server.requestsTo("/user/login");
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_NE(recorded[0].body.find("authValue=a%2520b%2526c"), std::string::npos) << recorded[0].body;
    EXPECT_EQ(DeveloperServer::formField(recorded[0], "authValue"), "a b&c");
    EXPECT_EQ(DeveloperServer::formField(recorded[0], "passwd"), "\xe4\xb8\xad+%");
    EXPECT_EQ(DeveloperServer::formFields(recorded[0]).size(), 2u);

    request.url = server.baseUrl() + "/user/active";
    EXPECT_EQ(host::HttpClient::shared().send(request).body, "{\"returnStatus\":0}");
    EXPECT_EQ(DeveloperServer::apiPaths().size(), 12u);
}

} // namespace
