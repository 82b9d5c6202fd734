// THttpClient against the fixture server: exact request bytes, the
// outcome events, redirects and cookies, and what it makes of bad responses.
#include "net/answer_errors.h"
#include "net/http_client.h"
#include "tests/net/net_test_support.h"
#include "tests/support/fixture_http_server.h"
#include "tests/support/test_environment.h"

#include <QElapsedTimer>
#include <QFile>
#include <csignal>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

const QByteArray kAccepts =
    "Accept: www/source, text/html, video/mpeg, image/jpeg, image/x-tiff\r\n"
    "Accept: image/x-rgb, image/x-xbm, image/gif, */*, application/postscript\r\n";

// The message of the exception of class E that a request for url raises.
template <class E>
QString GetRaises(THttpClient &http, const QByteArray &url)
{
    return ThrownMessage<E>([&] { http.Get(url); });
}

class HttpClientTest : public ::testing::Test {
protected:
    HttpClientTest()
    {
        http.Resolver = &resolver;
        http.TimeOut = 10000;
        http.ReportLevel = 2;
        http.OnAboutToSend = [this](TSocketConnection *) { events << "AboutToSend"; };
        http.OnHostResolved = [this](TSocketConnection *) { events << "HostResolved"; };
        http.OnConnect = [this](TSocketConnection *) { events << "Connect"; };
        http.OnDisconnect = [this](TSocketConnection *) { events << "Disconnect"; };
        http.OnPacketRecvd = [this](TSocketConnection *) {
            if (events.isEmpty() || events.last() != "Packet")
                events << "Packet";
        };
        http.OnSuccess = [this](THttpClient *, CmdType cmd) { events << "Success" + QByteArray::number(cmd); };
        http.OnFailure = [this](THttpClient *, CmdType cmd) { events << "Failure" + QByteArray::number(cmd); };
        http.OnRedirect = [this](TSocketConnection *, bool &) { events << "Redirect"; };
        http.OnAuthenticationNeeded = [this](TSocketConnection *) { events << "AuthNeeded"; };
        http.OnStatus = [this](TSocketConnection *, const QByteArray &s) { events << "Status:" + s; };
    }

    QString FilePath(const char *name) { return testenv::NewFolder("http") + "/" + name; }
    // GetRaises for path on the fixture server.
    template <class E>
    QString Raises(const QByteArray &path) { return GetRaises<E>(http, server.Url(path)); }
    // The body goes into a new file of this name.
    void BodyToFile(const char *name)
    {
        http.InputFileMode = true;
        http.Body = FilePath(name).toUtf8();
    }

    FixtureHttpServer server;
    ScriptedResolver resolver;
    THttpClient http;
    QList<QByteArray> events;
};

using HttpRequestBytesTest = HttpClientTest;
using HttpOutcomeTest = HttpClientTest;
using HttpRedirectTest = HttpClientTest;
using HttpBadResponseTest = HttpClientTest;
using HttpFileTest = HttpClientTest;

}  // namespace

// The header fields a caller sets, one request each: credentials need both
// names, and long ones stay on one line.
TEST_F(HttpRequestBytesTest, HeaderFieldsGiveExactlyTheseBytes)
{
    const QByteArray get = "GET /ok HTTP/1.0\r\nHost: 127.0.0.1\r\n" + kAccepts;
    const QByteArray end = "Content-type: application/x-www-form-urlencoded\r\n\r\n";
    const QByteArray longUser(40, 'u'), longPassword(40, 'p');
    const struct {
        QByteArray program, mail, referer, user, password, expected;
    } rows[] = {
        {"Grabulo", "Grabulo", "http://ref.example/page", "", "",
         get + "User-Agent: Grabulo\r\nFrom: Grabulo\r\nReferer: http://ref.example/page\r\n" + end},
        {"", "", "", "a", "", get + end},
        {"", "", "", "Aladdin", "open sesame", get + "Authorization: Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==\r\n" + end},
        {"", "", "", longUser, longPassword,
         get + "Authorization: Basic " + (longUser + ":" + longPassword).toBase64() + "\r\n" + end},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.expected.constData());
        http.HeaderInfo.LocalProgram = row.program;
        http.HeaderInfo.LocalMailAddress = row.mail;
        http.HeaderInfo.Referer = row.referer;
        http.HeaderInfo.UserId = row.user;
        http.HeaderInfo.Password = row.password;
        http.Get(server.Url("/ok"));
        EXPECT_EQ(server.LastRequest(), row.expected);
        EXPECT_EQ(http.Body, "Hello, world\n");
    }
}

TEST_F(HttpRequestBytesTest, ControlBytesFromAPageNeverSplitTheRequest)
{
    server.Route("/a%20b%0D%0AX:%09y.jpg", FixtureResponse::Ok("fine"));
    http.HeaderInfo.Referer = "http://ref/\r\nInjected: yes";
    http.Get(server.Url("/a b\r\nX:\ty.jpg"));
    const QByteArray request = server.LastRequest();
    EXPECT_TRUE(request.startsWith("GET /a%20b%0D%0AX:%09y.jpg HTTP/1.0\r\n")) << request.constData();
    EXPECT_TRUE(request.contains("\r\nReferer: http://ref/  Injected: yes\r\n")) << request.constData();
    EXPECT_FALSE(request.contains("\r\nInjected:"));
    EXPECT_EQ(http.Body, "fine");
}

TEST_F(HttpRequestBytesTest, GetThroughAProxyCarriesTheWholeAddress)
{
    http.Proxy = "127.0.0.1";
    http.ProxyPort = server.Port();
    http.Get("http://origin.example:8080/ok");
    EXPECT_EQ(server.LastRequest(), "GET http://origin.example:8080/ok HTTP/1.0\r\n"
                                    "Proxy-Connection: Keep-Alive\r\nHost: origin.example\r\n"
                                        + kAccepts
                                        + "Content-type: application/x-www-form-urlencoded\r\n\r\n");
    EXPECT_TRUE(resolver.Names.empty()) << "the origin is never looked up";
    EXPECT_EQ(http.Port, 8080);
}

TEST_F(HttpRequestBytesTest, PostSendsTheEncodedBodyWithItsLength)
{
    http.Post(server.Url("/ok"), "a b&c");
    const QByteArray request = server.LastRequest();
    EXPECT_TRUE(request.startsWith("POST /ok HTTP/1.0\r\n"));
    EXPECT_TRUE(request.endsWith("Content-Length: 7\r\n\r\na+b%26c"));
}

TEST_F(HttpRequestBytesTest, PortAndHostRulesOfTheAddress)
{
    http.Get(server.Url(""));
    EXPECT_EQ(http.URL, server.Url("/"));
    EXPECT_EQ(http.Path, "/");
    EXPECT_TRUE(server.LastRequest().startsWith("GET / HTTP/1.0\r\nHost: 127.0.0.1\r\n"));

    http.Get("127.0.0.1/ok");  // no scheme, no port: the port of the last request
    EXPECT_EQ(http.Port, server.Port());
    EXPECT_EQ(http.Body, "Hello, world\n");

    const int before = server.RequestCount();
    events.clear();
    EXPECT_EQ(ThrownMessage<Exception>([&] { http.Get(""); }), "Empty URL");
    EXPECT_EQ(server.RequestCount(), before);
    EXPECT_TRUE(events.isEmpty()) << "nothing happens before the refusal";
}

TEST_F(HttpRequestBytesTest, PortsPastSixteenBitsAreRefusedBeforeAnyConnection)
{
    // Cast to 16 bits, this port would reach the fixture server.
    const QByteArray wrapped = QByteArray::number(server.Port() + 65536);
    EXPECT_EQ(ThrownMessage<ESockError>([&] { http.Get("http://127.0.0.1:" + wrapped + "/ok"); }),
              "Invalid port number " + wrapped);
    http.Proxy = "127.0.0.1";
    http.ProxyPort = server.Port() + 65536;
    EXPECT_EQ(ThrownMessage<ESockError>([&] { http.Get("http://origin.example/ok"); }),
              "Invalid port number " + wrapped);
    EXPECT_EQ(server.RequestCount(), 0);
    EXPECT_FALSE(events.contains("Connect"));
    EXPECT_TRUE(resolver.Names.empty());
}

TEST_F(HttpOutcomeTest, SuccessfulGetFiresItsEventsInOrder)
{
    http.Get(server.Url("/ok"));
    EXPECT_EQ(events, (QList<QByteArray>{"AboutToSend", "Connect", "Packet", "Disconnect",
                                         "Success0", "Status:Transaction Completed",
                                         "Disconnect"}));
    EXPECT_EQ(http.ReplyNumber, 200);
    EXPECT_EQ(http.BytesTotal, 13);
    EXPECT_EQ(http.BytesRecvd, 13);
    EXPECT_EQ(http.Header, "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: 13\r\n\r\n");
}

TEST_F(HttpOutcomeTest, HeaderAndBodyInOneSegmentRequestAfterRequest)
{
    QByteArray body;
    for (int i = 0; i < 200; ++i)
        body += "<p>line " + QByteArray::number(i) + "</p>" + (i % 2 ? "\r\n" : "\n");
    server.Route("/lines-body", FixtureResponse::Ok(body));  // one send: head and body
    const QByteArray head = "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: "
        + QByteArray::number(body.size()) + "\r\n\r\n";
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < 20; ++i) {
        http.Get(server.Url("/lines-body"));
        ASSERT_EQ(http.Header, head);
        ASSERT_EQ(http.Body, body);
        EXPECT_FALSE(http.Connected);
        EXPECT_GE(http.SocketHandle, 0) << "a fresh socket between requests";
    }
    EXPECT_LT(clock.elapsed(), 2000) << "each request goes out at once, never held back";
    EXPECT_EQ(events.count("Disconnect"), 40);
    EXPECT_EQ(events.count("Success0"), 20);
    EXPECT_EQ(server.RequestCount(), 20);
}

TEST_F(HttpOutcomeTest, NamedHostIsResolvedBeforeConnecting)
{
    resolver.Answers["fixture.test"] = {kLoopback, 5};
    http.Get("http://fixture.test:" + QByteArray::number(server.Port()) + "/ok");
    EXPECT_EQ(events.mid(0, 3), (QList<QByteArray>{"AboutToSend", "HostResolved", "Connect"}));
    EXPECT_TRUE(server.LastRequest().contains("\r\nHost: fixture.test\r\n"));
}

// What the client makes of the answer routed to each path: the status, the
// announced length (0 when none), the body kept whole (a length that lies
// never limits it) and exactly one outcome event (a null body: any).
TEST_F(HttpOutcomeTest, EachAnswerGivesItsStatusLengthBodyAndOneOutcome)
{
    const struct {
        const char *path;
        int reply;
        qint64 bytesTotal;
        QByteArray body, outcome;
    } rows[] = {
        {"/no-length", 200, 0, "Hello, world\n", "Success0"},
        {"/no-status-line", 0, 0, "", "Success0"},
        {"/junk-status-line", 0, 0, "body after junk", "Success0"},
        {"/binary-junk", 0, 0, QByteArray(), "Success0"},
        {"/length-too-long", 200, 1000, QByteArray(100, 'L'), "Success0"},
        {"/length-too-short", 200, 5, QByteArray(100, 'S'), "Success0"},
        {"/trickle", 200, 64, QByteArray(64, 't'), "Success0"},
        {"/not-found", 404, 0, "<html>no such page</html>", "Failure0"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.path);
        events.clear();
        http.Get(server.Url(row.path));
        EXPECT_EQ(http.ReplyNumber, row.reply);
        EXPECT_EQ(http.BytesTotal, row.bytesTotal);
        EXPECT_TRUE(row.body.isNull() || http.Body == row.body) << http.Body.left(80).constData();
        EXPECT_EQ(events.count("Success0") + events.count("Failure0"), 1);
        EXPECT_EQ(events.count(row.outcome), 1);
    }
}

TEST_F(HttpOutcomeTest, UnauthorizedFiresFailureThenAuthNeededAndIsNotRetried)
{
    http.Get(server.Url("/unauthorized"));
    EXPECT_EQ(events.count("Failure0"), 1);
    EXPECT_EQ(events.count("AuthNeeded"), 1);
    EXPECT_LT(events.indexOf("Failure0"), events.indexOf("AuthNeeded"));
    EXPECT_EQ(server.RequestCount(), 1) << "401 is not retried by itself";
}

TEST_F(HttpOutcomeTest, AbortFromANestedHandlerEndsTheRequestAndClosesTheConnection)
{
    http.TimeOut = 0;
    Later(&http, 50, [&] { http.Abort(); });
    EXPECT_EQ(Raises<EAbortError>("/never-answer"), "Socket readln aborted");
    EXPECT_FALSE(http.Connected);
    EXPECT_EQ(events.last(), "Disconnect");
    EXPECT_FALSE(events.contains("Status:Abort")) << "the client's Abort reports nothing";

    http.TimeOut = 150;
    EXPECT_EQ(Raises<EAbortError>("/never-answer"), "Socket readln aborted");
    http.Get(server.Url("/ok"));  // usable afterwards
    EXPECT_EQ(http.Body, "Hello, world\n");
}

// A server that sends a few bytes and then stalls: the read waiting for the
// rest of the header, and the capture waiting for the rest of the body, end
// at the time-out, which TimedOut tells apart from a Stop.
TEST_F(HttpOutcomeTest, AStallInTheHeaderOrTheBodyEndsAtTheTimeOut)
{
    http.TimeOut = 200;
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(Raises<EAbortError>("/stall-in-header"), "Socket readln aborted");
    EXPECT_TRUE(http.TimedOut);
    EXPECT_GE(clock.elapsed(), 190);
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_FALSE(events.contains("Success0"));

    BodyToFile("stalled.bin");
    clock.restart();
    EXPECT_EQ(Raises<EAbortError>("/stall-in-body"), "Socket send aborted");
    EXPECT_TRUE(http.TimedOut);
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_EQ(http.BytesRecvd, 10);
    EXPECT_EQ(http.ContentLength, 1000);
    EXPECT_FALSE(events.contains("Success0"));

    http.Body = FilePath("after.bin").toUtf8();
    http.Get(server.Url("/ok"));  // the next request starts without the old time-out
    EXPECT_FALSE(http.TimedOut);
}

TEST_F(HttpOutcomeTest, AbortWhileTheBodyArrivesKeepsWhatCame)
{
    FixtureResponse slowBody = FixtureResponse::Ok(QByteArray(200, 'b'));
    slowBody.TrickleMs = 3;
    server.Route("/slow-body", slowBody);
    http.OnPacketRecvd = [&](TSocketConnection *) {
        if (http.BytesRecvd >= 10)
            http.Abort();
    };
    EXPECT_EQ(Raises<EAbortError>("/slow-body"), "Socket capture aborted");
    EXPECT_GE(http.Body.size(), 10);
    EXPECT_LT(http.Body.size(), 200);

    BodyToFile("partial.bin");
    EXPECT_EQ(Raises<EAbortError>("/slow-body"), "Socket send aborted");
    EXPECT_GE(QFile(QString::fromUtf8(http.Body)).size(), 10);
}

TEST_F(HttpOutcomeTest, ANestedRequestOnTheSameClientIsRefused)
{
    QString nested;
    http.OnConnect = [&](TSocketConnection *) {
        nested = Raises<ESockError>("/ok");
    };
    http.Get(server.Url("/ok"));
    EXPECT_EQ(nested, "Already connected");
    EXPECT_EQ(http.Body, "Hello, world\n");
}

TEST_F(HttpRedirectTest, RedirectWithCookieIsFollowedAndTheCookieSent)
{
    http.Get(server.Url("/redirect-with-cookie"));
    const std::vector<QByteArray> requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_TRUE(requests[1].startsWith("GET /ok HTTP/1.0\r\n"));
    EXPECT_TRUE(requests[1].contains("\r\nCookie: session=abc123; Path=/\r\n"));
    EXPECT_EQ(events.count("Redirect"), 1);
    EXPECT_EQ(http.Body, "Hello, world\n");
    EXPECT_TRUE(http.Header.startsWith("HTTP/1.0 200 OK\r\n"));
    EXPECT_EQ(http.HeaderInfo.Cookie, "session=abc123; Path=/");
}

TEST_F(HttpRedirectTest, AFileHoldsTheFinalAnswersBodyNotTheRedirects)
{
    server.Route("/moved.jpg", FixtureResponse::Status(302, "Found", {"Location: " + server.Url("/ok")},
                                                       "<html>moved</html>"));
    BodyToFile("moved.jpg");
    http.CreateNewFiles = true;
    http.Get(server.Url("/moved.jpg"));
    EXPECT_EQ(FileBytes(http.Body), "Hello, world\n");
    EXPECT_EQ(http.ReplyNumber, 200);

    // A redirect that is not followed leaves no file behind.
    http.OnRedirect = [](TSocketConnection *, bool &handled) { handled = true; };
    http.Body = FilePath("stopped.jpg").toUtf8();
    http.Get(server.Url("/moved.jpg"));
    EXPECT_FALSE(QFile::exists(QString::fromUtf8(http.Body)));
}

TEST_F(HttpRedirectTest, HandledRedirectStopsTheLoop)
{
    http.OnRedirect = [](TSocketConnection *, bool &handled) { handled = true; };
    http.Get(server.Url("/redirect-with-cookie"));
    EXPECT_EQ(server.RequestCount(), 1);
    EXPECT_EQ(http.ReplyNumber, 302);
    EXPECT_EQ(http.Body, "moved\n");
}

TEST_F(HttpRedirectTest, EndlessRedirectsAndRepeatsEndAsAFailure)
{
    http.Get(server.Url("/redirect-loop"));
    EXPECT_EQ(server.RequestCount(), THttpClient::kMaxPasses);
    EXPECT_EQ(events.count("Failure0"), 1);
    EXPECT_FALSE(events.contains("Success0"));

    // A 3xx that is not followed ends at once (RedirectTest has them all).
    server.ClearRequests();
    server.Route("/use-proxy", FixtureResponse::Status(305, "Use Proxy", {}, ""));
    http.Get(server.Url("/use-proxy"));
    EXPECT_EQ(server.RequestCount(), 1);
    EXPECT_EQ(events.count("Failure0"), 2);
}

TEST_F(HttpRedirectTest, CredentialsAndRedirectCookieGoOnlyWhereTheyBelong)
{
    FixtureHttpServer other;  // another port: another origin
    server.Route("/to-other", FixtureResponse::Redirect(302, other.Url("/back"), "sid=from-first"));
    other.Route("/back", FixtureResponse::Redirect(302, server.Url("/ok")));
    http.HeaderInfo.UserId = "user";
    http.HeaderInfo.Password = "secret";
    http.Get(server.Url("/to-other"));
    const std::vector<QByteArray> first = server.Requests();
    ASSERT_EQ(first.size(), 2u);
    ASSERT_EQ(other.RequestCount(), 1);
    EXPECT_TRUE(first[0].contains("\r\nAuthorization: Basic "));
    EXPECT_FALSE(other.LastRequest().contains("Authorization"));
    EXPECT_FALSE(other.LastRequest().contains("Cookie"));
    EXPECT_TRUE(first[1].contains("\r\nCookie: sid=from-first\r\n"));
    EXPECT_TRUE(first[1].contains("\r\nAuthorization: Basic "));

    // The cookie stays the redirect's: a later request elsewhere gets none.
    http.Get(other.Url("/ok"));
    EXPECT_FALSE(other.LastRequest().contains("Cookie"));
    // A cookie the caller sets goes wherever the caller sends it.
    http.HeaderInfo.Cookie = "mine=1";
    http.Get(other.Url("/ok"));
    EXPECT_TRUE(other.LastRequest().contains("\r\nCookie: mine=1\r\n"));
}

TEST_F(HttpRedirectTest, LongLocationIsFollowedWhole)
{
    const QByteArray longPath = "/long-" + QByteArray(400, 'x');
    server.Route(longPath, FixtureResponse::Ok("far"));
    server.Route("/to-long", FixtureResponse::Redirect(301, server.Url(longPath)));
    http.Get(server.Url("/to-long"));
    EXPECT_EQ(http.Body, "far");
    EXPECT_TRUE(server.LastRequest().startsWith("GET " + longPath + " HTTP/1.0\r\n"));
}

// Answers the client refuses, each with its exception and message; no
// success is reported, the connection is closed and the client stays usable.
TEST_F(HttpBadResponseTest, BrokenAnswersRaiseTheirErrorAndTheClientStaysUsable)
{
    // Short header lines, each well within the time-out: only a count ends them.
    QByteArray endless = "HTTP/1.0 200 OK\r\n";
    for (int i = 0; i < THttpClient::kMaxHeaderLines + 10; ++i)
        endless += "X-Line: " + QByteArray::number(i) + "\r\n";
    server.Route("/endless-header", FixtureResponse::Raw(endless + "\r\nbody"));
    const struct {
        const char *path;
        QString (*get)(THttpClient &, const QByteArray &);
        QString message;
        QByteArray header;  // the part of the header read; null: any
    } rows[] = {
        {"/huge-header-line", GetRaises<ERangeError>, "Range check error", {}},
        {"/endless-header", GetRaises<ESockError>, kHeaderBlockTooLong, {}},
        // A broken answer, not an empty success (more cases in FramingTest).
        {"/cut-short", GetRaises<ESockError>, kHeaderCutShort, "HTTP/1.0 200 OK\r\nContent-Le"},
        {"/reset-mid-body", GetRaises<ESockError>, "10054:Connection reset by peer", {}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.path);
        events.clear();
        EXPECT_EQ(row.get(http, server.Url(row.path)), row.message);
        EXPECT_TRUE(row.header.isNull() || http.Header == row.header) << http.Header.left(80).constData();
        EXPECT_EQ(http.ReplyNumber, 200) << "the status line came whole";
        EXPECT_FALSE(events.contains("Success0"));
        EXPECT_FALSE(http.Connected);
        http.Get(server.Url("/ok"));
        EXPECT_EQ(http.Body, "Hello, world\n");
    }
}

TEST_F(HttpBadResponseTest, ALongHeaderBlockWithinTheLimitIsReadWhole)
{
    QByteArray many = "HTTP/1.0 200 OK\r\n";
    for (int i = 0; i < THttpClient::kMaxHeaderLines - 2; ++i)
        many += "X-Line: " + QByteArray::number(i) + "\r\n";
    server.Route("/many-header-lines", FixtureResponse::Raw(many + "\r\nbody"));
    http.Get(server.Url("/many-header-lines"));
    EXPECT_EQ(http.Body, "body");
}

TEST_F(HttpFileTest, BodyAndHeaderGoIntoTheirFiles)
{
    BodyToFile("body.html");
    http.OutputFileMode = true;
    http.Header = FilePath("head.txt").toUtf8();
    http.Get(server.Url("/ok"));
    EXPECT_EQ(FileBytes(http.Body), "Hello, world\n");
    EXPECT_TRUE(FileBytes(http.Header).startsWith("HTTP/1.0 200 OK\r\n"));
}

TEST_F(HttpFileTest, FileThatCannotBeCreatedIsAFileCreationError)
{
    BodyToFile("no-such-folder/x/body.bin");
    const QString message = Raises<EFCreateError>("/ok");
    EXPECT_TRUE(message.startsWith("Cannot create file")) << message.toStdString();
    EXPECT_TRUE(message.endsWith("No such file or directory")) << message.toStdString();
    EXPECT_FALSE(http.Connected);
}

TEST_F(HttpFileTest, ANewFileOnlyNeverReplacesOrFollowsALink)
{
    http.InputFileMode = true;
    http.CreateNewFiles = true;
    const QString folder = testenv::NewFolder("new-only");
    QFile taken(folder + "/taken.jpg");
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly) && taken.write("mine") == 4);
    taken.close();
    ASSERT_EQ(::symlink(QFile::encodeName(folder + "/elsewhere.jpg").constData(),
                        QFile::encodeName(folder + "/link.jpg").constData()), 0);
    for (const char *name : {"taken.jpg", "link.jpg"}) {
        http.Body = (folder + "/" + name).toUtf8();
        const QString message = Raises<EFCreateError>("/ok");
        EXPECT_TRUE(message.endsWith("File exists")) << message.toStdString();
    }
    EXPECT_EQ(FileBytes(taken.fileName()), "mine");
    EXPECT_FALSE(QFile::exists(folder + "/elsewhere.jpg"));
    http.Body = (folder + "/fresh.jpg").toUtf8();
    http.Get(server.Url("/ok"));
    EXPECT_TRUE(QFile::exists(folder + "/fresh.jpg"));
}

TEST_F(HttpFileTest, WriteErrorsRaiseTheSystemMessageAndNeverSucceed)
{
    http.InputFileMode = true;
    http.Body = "/dev/full";
    EXPECT_EQ(Raises<EInOutError>("/ok"), "No space left on device");
    EXPECT_FALSE(events.contains("Success0"));

    server.Route("/big", FixtureResponse::Ok(QByteArray(100000, 'B')));
    BodyToFile("limited.bin");
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    limited.rlim_cur = 20000;
    setrlimit(RLIMIT_FSIZE, &limited);
    const QString message = Raises<EInOutError>("/big");
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(message, "File too large");
    EXPECT_FALSE(events.contains("Success0"));
}

// A file body ends at its Content-Length, or at the close when there is none.
TEST_F(HttpFileTest, AFileBodyEndsAtItsContentLength)
{
    server.Route("/zero", FixtureResponse::Status(200, "OK", {"Content-Length: 0"}, "ignored"));
    const struct {
        const char *path;
        QByteArray saved;
        qint64 contentLength, bytesRecvd;
    } rows[] = {
        {"/length-too-short", "SSSSS", 5, 5},              // 100 bytes sent, 5 announced
        {"/length-too-long", QByteArray(100, 'L'), 1000, 100},  // 1000 announced, 100 sent
        {"/zero", "", 0, 0},
        {"/no-length", "Hello, world\n", -1, 13},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.path);
        events.clear();
        BodyToFile(row.path + 1);
        http.Get(server.Url(row.path));
        EXPECT_EQ(FileBytes(http.Body), row.saved);
        EXPECT_EQ(http.ContentLength, row.contentLength);
        EXPECT_EQ(http.BytesRecvd, row.bytesRecvd);
        EXPECT_TRUE(events.contains("Success0"));
    }
    server.Route("/junk-length", FixtureResponse::Status(200, "OK", {"Content-Length: none"}, "whole"));
    BodyToFile("junk.bin");
    EXPECT_EQ(Raises<ESockError>("/junk-length"), kInvalidContentLength + QStringLiteral("none"));
    EXPECT_EQ(FileBytes(http.Body), kNoFile) << "an answer whose length is no number is refused";
}

// A page is held in memory whole, so its size is bounded (MaxPageSize).
using HttpPageSizeTest = HttpClientTest;

TEST_F(HttpPageSizeTest, APageUpToTheLimitIsKeptAndOneByteMoreIsRefusedWithOrWithoutALength)
{
    EXPECT_EQ(THttpClient().MaxPageSize, 256 * 1024 * 1024);
    http.MaxPageSize = 100'000;
    const QByteArray full(100'000, 'p');
    const QByteArray over = full + 'x';
    server.Route("/full", FixtureResponse::Ok(full));
    server.Route("/full-no-length", FixtureResponse::Status(200, "OK", {}, full));
    server.Route("/over", FixtureResponse::Ok(over));
    server.Route("/over-no-length", FixtureResponse::Status(200, "OK", {}, over));

    for (const char *path : {"/full", "/full-no-length"}) {
        http.Get(server.Url(path));
        EXPECT_EQ(http.Body, full) << path;
    }
    for (const char *path : {"/over", "/over-no-length"}) {
        events.clear();
        http.Body = "old";
        EXPECT_EQ(Raises<ESockError>(path), kPageTooLarge) << path;
        EXPECT_TRUE(http.Body.isEmpty()) << path;
        EXPECT_FALSE(events.contains("Success0")) << path;
    }
    // The client is ready for the next request.
    http.Get(server.Url("/ok"));
    EXPECT_EQ(http.Body, "Hello, world\n");
}

TEST_F(HttpPageSizeTest, AnAnnouncedLengthPastTheLimitIsRefusedBeforeTheBodyIsRead)
{
    http.MaxPageSize = 1000;
    server.Route("/announced", FixtureResponse::Status(200, "OK", {"Content-Length: 5000000"}, "short"));
    EXPECT_EQ(Raises<ESockError>("/announced"), kPageTooLarge);
    EXPECT_EQ(http.BytesRecvd, 0);
}

TEST_F(HttpPageSizeTest, ABodyThatNeverEndsIsRefusedAtTheLimit)
{
    http.MaxPageSize = 1 << 20;
    FixtureResponse endless = FixtureResponse::Status(200, "OK", {}, QByteArray(4096, 'e'));
    endless.Endless = true;
    server.Route("/endless", endless);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(Raises<ESockError>("/endless"), kPageTooLarge);
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_TRUE(http.Body.isEmpty());
    // It stopped within one receive block of the limit.
    EXPECT_GT(http.BytesRecvd, http.MaxPageSize);
    EXPECT_LE(http.BytesRecvd, http.MaxPageSize + 1 + 65536);
    http.Get(server.Url("/ok"));
    EXPECT_EQ(http.Body, "Hello, world\n");
}

TEST_F(HttpPageSizeTest, AFileIsNotBoundByThePageLimit)
{
    http.MaxPageSize = 10;
    BodyToFile("large.bin");
    server.Route("/large", FixtureResponse::Ok(QByteArray(5000, 'f')));
    http.Get(server.Url("/large"));
    EXPECT_EQ(QFile(QString::fromUtf8(http.Body)).size(), 5000);
}

// Credentials given for one host and port (the page's) go to no other,
// whatever address a request starts from and wherever it is redirected.
TEST_F(HttpRedirectTest, CredentialsGoOnlyToTheirOriginWhereverTheRequestStarts)
{
    FixtureHttpServer other;  // the same host on another port: another origin
    http.HeaderInfo.UserId = "user";
    http.HeaderInfo.Password = "secret";
    http.CredentialsOrigin = THttpClient::OriginOf(server.Url("/page.html"));
    const QByteArray authorization = "\r\nAuthorization: Basic dXNlcjpzZWNyZXQ=\r\n";

    http.Get(other.Url("/ok"));  // a link to another server
    EXPECT_FALSE(other.LastRequest().contains("Authorization")) << other.LastRequest().constData();
    http.Get(server.Url("/ok"));  // a link on the page's own server
    EXPECT_TRUE(server.LastRequest().contains(authorization)) << server.LastRequest().constData();

    // Redirected from the origin elsewhere: dropped; from elsewhere to the origin: sent.
    server.ClearRequests();
    server.Route("/away", FixtureResponse::Redirect(302, other.Url("/there")));
    other.Route("/there", FixtureResponse::Ok("there"));
    other.Route("/home", FixtureResponse::Redirect(302, server.Url("/ok")));
    http.Get(server.Url("/away"));
    EXPECT_EQ(http.Body, "there");
    EXPECT_TRUE(server.LastRequest().contains(authorization));
    EXPECT_FALSE(other.LastRequest().contains("Authorization"));
    http.Get(other.Url("/home"));
    EXPECT_EQ(http.Body, "Hello, world\n");
    EXPECT_FALSE(other.LastRequest().contains("Authorization"));
    EXPECT_TRUE(server.LastRequest().startsWith("GET /ok HTTP/1.0\r\n"));
    EXPECT_TRUE(server.LastRequest().contains(authorization));

    // An origin no request has: the credentials go nowhere.
    http.CredentialsOrigin = THttpClient::OriginOf("");
    http.Get(server.Url("/ok"));
    EXPECT_FALSE(server.LastRequest().contains("Authorization"));
}

TEST(HttpOrigin, IsTheHostAndPortARequestForTheAddressGoesTo)
{
    const auto origin = [](const QByteArray &url) {
        const THttpOrigin o = THttpClient::OriginOf(url);
        return o.Host + ' ' + QByteArray::number(o.Port);
    };
    EXPECT_EQ(origin("http://site.example:8080/gallery/"), "site.example 8080");
    EXPECT_EQ(origin("http://site.example/gallery/"), "site.example 80");
    EXPECT_EQ(origin("site.example/gallery/"), "site.example 80");
    EXPECT_EQ(origin("http://site.example:70000/"), " 0");  // a port no request can have
    EXPECT_EQ(origin(""), " 0");
    EXPECT_EQ(origin("http://"), " 0");  // no host: not an address, matches no request
}

// A relative Location is resolved against the address that got it: the
// server's own port, not port 80, and ".." as a path, not a host name.
TEST_F(HttpRedirectTest, ARelativeLocationStaysOnTheServerAndPortThatSentIt)
{
    FixtureHttpServer other;
    server.Route("/gallery/real.jpg", FixtureResponse::Ok("up one"));
    server.Route("/gallery/old/real.jpg", FixtureResponse::Ok("beside"));
    server.Route("/real.jpg", FixtureResponse::Ok("at the root"));
    server.Route("/gallery/old/pic.jpg?size=2", FixtureResponse::Ok("query"));
    other.Route("/real.jpg", FixtureResponse::Ok("other server"));
    const struct {
        QByteArray location;
        QByteArray requestLine;
        QByteArray body;
    } cases[] = {
        {"real.jpg", "GET /gallery/old/real.jpg HTTP/1.0\r\n", "beside"},
        {"../real.jpg", "GET /gallery/real.jpg HTTP/1.0\r\n", "up one"},
        {"./../../../real.jpg", "GET /real.jpg HTTP/1.0\r\n", "at the root"},
        {"/real.jpg", "GET /real.jpg HTTP/1.0\r\n", "at the root"},
        {"?size=2", "GET /gallery/old/pic.jpg?size=2 HTTP/1.0\r\n", "query"},
    };
    for (const auto &c : cases) {
        server.Route("/gallery/old/pic.jpg", FixtureResponse::Redirect(302, c.location));
        server.ClearRequests();
        http.Get(server.Url("/gallery/old/pic.jpg"));
        ASSERT_EQ(server.RequestCount(), 2) << c.location.constData();
        EXPECT_TRUE(server.LastRequest().startsWith(c.requestLine)) << server.LastRequest().constData();
        EXPECT_TRUE(server.LastRequest().contains("\r\nHost: 127.0.0.1\r\n"));
        EXPECT_EQ(http.Body, c.body) << c.location.constData();
        EXPECT_EQ(http.Port, server.Port());
    }
    // A network-path reference names another server.
    server.Route("/gallery/old/pic.jpg",
                 FixtureResponse::Redirect(301, "//127.0.0.1:" + QByteArray::number(other.Port()) + "/real.jpg"));
    http.Get(server.Url("/gallery/old/pic.jpg"));
    EXPECT_EQ(http.Body, "other server");
    EXPECT_EQ(http.URL, other.Url("/real.jpg"));
}
