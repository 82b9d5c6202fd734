// grabulo-cli from outside: runs of the built program against the fixture
// server, as a script would start it.
#include "tests/app/program_run.h"
#include "tests/support/fixture_h2_tls_server.h"
#include "tests/support/test_certificates.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <memory>

namespace {

class CliProgram : public ProgramRun {
protected:
    CliProgram() : ProgramRun(QStringLiteral(GRABULO_CLI_EXECUTABLE)) {}
    void SetUp() override
    {
        ProgramRun::SetUp();
        server.Route("/g/index.html",
                     FixtureResponse::Ok("<a href=\"a.jpg\">a</a> <a href=\"pics/b.gif\">b</a> <a href=x.txt>x</a>"
                                         "<img src=\"c.png\" srcset=\"w.webp 2x\">"));
        server.Route("/g/two.html", FixtureResponse::Ok("<a href=\"a.jpg\">a</a>"));
        server.Route("/g/a.jpg", FixtureResponse::Ok("JPEG bytes", "image/jpeg"));
        server.Route("/g/pics/b.gif", FixtureResponse::Ok("GIF bytes", "image/gif"));
        server.Route("/g/c.png", FixtureResponse::Ok("PNG bytes", "image/png"));
        server.Route("/g/w.webp", FixtureResponse::Ok("WEBP bytes", "image/webp"));
        page = Address("/g/index.html");
        extraEnvironment["LANGUAGE"] = "";
        extraEnvironment["LC_ALL"] = "";
        extraEnvironment["LC_MESSAGES"] = "";
        extraEnvironment["LANG"] = "C.UTF-8";
    }
    QString Address(const char *path) const { return "127.0.0.1:" + QString::number(server.Port()) + path; }
    QStringList Files(const QString &folder) const { return QDir(folder).entryList(QDir::Files | QDir::Hidden); }
    QString page;
};

TEST_F(CliProgram, SavesThePicturesIntoANewFolderInTheLanguageOfTheLocaleOrOfLang)
{
    struct Case {
        const char *lang;
        QStringList options;
        const char *logLine, *lastLine;
    } cases[] = {
        {"C.UTF-8", {}, "Downloading a.jpg -> a.jpg", "Files saved: 2, failed: 0."},
        {"sl_SI.UTF-8", {}, "Dol vlečem sliko a.jpg -> a.jpg", "Shranjenih datotek: 2, neuspešnih: 0."},
        {"sl_SI.UTF-8", {"--lang", "en"}, "Downloading a.jpg -> a.jpg", "Files saved: 2, failed: 0."},
        {"en_GB.UTF-8", {"--lang=sl"}, "Dol vlečem sliko a.jpg -> a.jpg", "Shranjenih datotek: 2, neuspešnih: 0."},
    };
    int n = 0;
    for (const Case &c : cases) {
        extraEnvironment["LANG"] = c.lang;
        const QString folder = target + "/new" + QString::number(n++) + "/deep";
        ASSERT_EQ(Run(QStringList{"-o", folder} + c.options + QStringList{page}), 0) << errors.constData();
        EXPECT_TRUE(output.contains(QByteArray(c.logLine) + '\n')) << output.constData();
        EXPECT_EQ(LastLine(), QByteArray(c.lastLine));
        EXPECT_EQ(Files(folder), (QStringList{"a.jpg", "b.gif"}));
    }
    EXPECT_FALSE(QFile::exists(config + "/Tarvove feke/Grabulo.conf")) << "nothing is stored";
    EXPECT_TRUE(QFile::exists(home + "/dl.ini")) << "the address history is the window's";
}

// The address history cannot be written (a folder named dl.ini in its
// place): the run ends with the message and status 2, as the window's
// unattended run does, never with a crash. A program folder that is
// missing is made.
TEST_F(CliProgram, AHistoryThatCannotBeWrittenEndsTheRunWithItsMessage)
{
    ASSERT_TRUE(QDir().mkpath(home + "/dl.ini"));
    ASSERT_EQ(Run(QStringList{"-o", target, page}), 2) << errors.constData();
    EXPECT_TRUE(errors.contains("dl.ini")) << errors.constData();
    EXPECT_EQ(LastLine(), QByteArray("Files saved: 0, failed: 0."));
    extraEnvironment["GRABULO_HOME"] = home + "/missing/deeper";
    ASSERT_EQ(Run(QStringList{"-q", "-o", target + "/2", page}), 0) << errors.constData();
    EXPECT_TRUE(QFile::exists(home + "/missing/deeper/dl.ini"));
}

TEST_F(CliProgram, VerboseSaysTheSettingsInForceTheGalleryOnesToo)
{
    ASSERT_EQ(Run(QStringList{"-v", "--pages", "2", "--min-size", "40x30", "--limit-rate", "2m", "-o", target, page}), 0)
        << errors.constData();
    EXPECT_TRUE(errors.contains("\nGalleries: pages 2, least picture 40x30, wait 0 s, speed cap 2048 KiB/s, cookies none\n"))
        << errors.constData();
}

TEST_F(CliProgram, FindsLinksEmbeddedPicturesOrBothWithTheModernScan)
{
    struct Case {
        QStringList options;
        QStringList files;
    } cases[] = {
        {{"--find", "embedded"}, {"c.png"}},
        // The modern scan takes the largest of a picture's sources.
        {{"-e", "--modern"}, {"w.webp"}},
        {{"--find=both", "--modern"}, {"a.jpg", "b.gif", "w.webp"}},
        {{"--find", "both", "-t", "png"}, {"c.png"}},
    };
    int n = 0;
    for (const Case &c : cases) {
        const QString folder = target + "/" + QString::number(n++);
        ASSERT_EQ(Run(QStringList{"-q", "-o", folder} + c.options + QStringList{page}), 0) << errors.constData();
        EXPECT_TRUE(output.isEmpty()) << "quiet: " << output.constData();
        EXPECT_EQ(Files(folder), c.files) << c.options.join(' ').toStdString();
    }
}

TEST_F(CliProgram, ListPrintsTheAddressesFoundAndSavesNothing)
{
    ASSERT_EQ(Run({"--list", "--find", "both", page}, 60000, target), 0) << errors.constData();
    const QByteArray base = "http://" + Address("/g/").toUtf8();
    EXPECT_EQ(output, base + "a.jpg\n" + base + "pics/b.gif\n" + base + "c.png\n");
    EXPECT_TRUE(Files(target).isEmpty());
    EXPECT_EQ(Run({"--list", Address("/g/two.html"), "-t", "gif"}), 3);
    EXPECT_TRUE(output.isEmpty());
}

// Three pages chained by their next links, each with one picture: --pages
// (default: the stored "pages", 1) -> the pictures saved and the pages asked for.
TEST_F(CliProgram, PagesFollowsTheNextPagesAndSavesTheFilesOfAll)
{
    server.Route("/n/page1.html", FixtureResponse::Ok("<link rel=\"next\" href=\"page2.html\"><a href=\"p1.jpg\">1</a>"));
    server.Route("/n/page2.html", FixtureResponse::Ok("<a href=\"p2.jpg\">2</a> <a href=\"page3.html\">Naprej</a>"));
    server.Route("/n/page3.html", FixtureResponse::Ok("<a href=\"p3.jpg\">3</a> <a href=\"page1.html\">&laquo;</a>"));
    for (const char *name : {"/n/p1.jpg", "/n/p2.jpg", "/n/p3.jpg"})
        server.Route(name, FixtureResponse::Ok("JPEG bytes", "image/jpeg"));
    struct Case {
        QStringList options;
        QStringList files;
        int pageRequests;
        const char *lastLine;
    } cases[] = {
        {{}, {"p1.jpg"}, 1, "Files saved: 1, failed: 0."},
        {{"--pages", "3"}, {"p1.jpg", "p2.jpg", "p3.jpg"}, 3, "Files saved: 3, failed: 0."},
        {{"--pages=2"}, {"p1.jpg", "p2.jpg"}, 2, "Files saved: 2, failed: 0."},
        {{"--pages", "1000"}, {"p1.jpg", "p2.jpg", "p3.jpg"}, 3, "Files saved: 3, failed: 0."},
    };
    int n = 0;
    for (const Case &c : cases) {
        server.ClearRequests();
        const QString folder = target + "/pages" + QString::number(n++);
        ASSERT_EQ(Run(QStringList{"-o", folder} + c.options + QStringList{Address("/n/page1.html")}), 0)
            << errors.constData();
        EXPECT_EQ(Files(folder), c.files) << c.options.join(' ').toStdString();
        int pageRequests = 0;
        for (const QByteArray &request : server.Requests())
            pageRequests += request.startsWith("GET /n/page");
        EXPECT_EQ(pageRequests, c.pageRequests) << c.options.join(' ').toStdString();
        EXPECT_EQ(output.contains("Next page 2 of at most "), c.pageRequests > 1) << output.constData();
        EXPECT_EQ(LastLine(), QByteArray(c.lastLine));
    }
    EXPECT_TRUE(output.contains("Next page 3 of at most 1000: http://" + Address("/n/page3.html").toUtf8() + '\n'))
        << output.constData();
    EXPECT_TRUE(output.contains("Pages loaded: 3, links found: 3.\n")) << output.constData();
}

TEST_F(CliProgram, PagesFromStandardInputAreSavedAsAListDownloadWithTheirPrefixes)
{
    const QByteArray pages = "# gallery\n" + page.toUtf8() + "\n\n  http://" + Address("/g/two.html").toUtf8() + "\n";
    ASSERT_EQ(Run({"-i", "-", "-o", target}, 60000, {}, pages), 0) << errors.constData();
    EXPECT_EQ(Files(target), (QStringList{"00-a.jpg", "00-b.gif", "01-a.jpg"}));
    EXPECT_EQ(LastLine(), QByteArray("Files saved: 3, failed: 0."));
}

TEST_F(CliProgram, ThePasswordComesFromTheEnvironmentOrAFileAndNeverFromATerminalThatIsNotThere)
{
    launcher = QStringList{"setsid"};  // no controlling terminal to ask on
    struct Case {
        const char *environment, *file;
        int status;
        const char *authorization;
    } cases[] = {
        {"secret", nullptr, 0, "Authorization: Basic YW5uYTpzZWNyZXQ=\r\n"},  // anna:secret
        {"secret", "other\n", 0, "Authorization: Basic YW5uYTpzZWNyZXQ=\r\n"},
        {nullptr, "from file\r\nsecond line\n", 0, "Authorization: Basic YW5uYTpmcm9tIGZpbGU=\r\n"},
        {nullptr, nullptr, 2, nullptr},
    };
    for (const Case &c : cases) {
        server.ClearRequests();
        extraEnvironment.remove("GRABULO_PASSWORD");
        if (c.environment)
            extraEnvironment["GRABULO_PASSWORD"] = c.environment;
        QStringList arguments{"-u", "anna", "-o", target, page};
        if (c.file) {
            QFile file(target + "/../password");
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.file);
            arguments << "--password-file" << file.fileName();
        }
        ASSERT_EQ(Run(arguments), c.status) << errors.constData();
        if (!c.authorization) {
            EXPECT_TRUE(errors.contains("No password for anna")) << errors.constData();
            EXPECT_EQ(server.RequestCount(), 0);
            continue;
        }
        const std::vector<QByteArray> requests = server.Requests();
        ASSERT_EQ(requests.size(), 3u);
        for (const QByteArray &request : requests)
            EXPECT_TRUE(request.contains(c.authorization)) << request.constData();
    }
}

TEST_F(CliProgram, UsageErrorsAndUnusableFoldersEndWithStatusTwoBeforeAnyRequest)
{
    struct Case {
        QStringList arguments;
        const char *error;
    } cases[] = {
        {{}, "grabulo-cli: no page address: give one or more, or --input FILE\nTry 'grabulo-cli --help'.\n"},
        {{"-j", "9", "x"}, "grabulo-cli: --parallel takes a whole number from 1 to 8, not '9'\n"},
        {{"--find", "all", "x"}, "grabulo-cli: --find takes links, embedded or both, not 'all'\n"},
        {{"--limit-rate", "x", "x"},
         "grabulo-cli: --limit-rate takes a speed in KiB/s from 0 to 1048576 (with k for KiB/s or m for MiB/s), not 'x'\n"},
        {{"--limit-rate=-1", "x"},
         "grabulo-cli: --limit-rate takes a speed in KiB/s from 0 to 1048576 (with k for KiB/s or m for MiB/s), not '-1'\n"},
        {{"--bogus", "x"}, "grabulo-cli: unknown option --bogus\n"},
        {{"x", "-o"}, "grabulo-cli: option -o needs a value\n"},
        {{"-o", "/proc/no/such", "PAGE"}, "Cannot save into /proc/no/such: No such file or directory\n"},
        {{"-o", "/proc", "PAGE"}, "No file can be saved in the folder /proc ("},
        {{"-i", "/no/such/list"}, "Cannot read /no/such/list: No such file or directory\n"},
    };
    for (Case &c : cases) {
        c.arguments.replaceInStrings("PAGE", page);
        EXPECT_EQ(Run(c.arguments), 2) << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(errors.startsWith(c.error)) << errors.constData();
        EXPECT_TRUE(output.isEmpty()) << output.constData();
    }
    EXPECT_EQ(server.RequestCount(), 0);
    EXPECT_EQ(Run({"--help"}), 0);
    EXPECT_TRUE(output.contains("--output DIR")) << output.constData();
    extraEnvironment["LANG"] = "sl_SI.UTF-8";
    EXPECT_EQ(Run({"-h"}), 0);
    EXPECT_TRUE(output.startsWith("Uporaba: grabulo-cli")) << output.constData();
}

// --limit-rate 300k: one file of 900 KiB takes about 3 s (the first 64 KiB
// at once, the rest at 300 KiB/s); the page itself is not held back.
TEST_F(CliProgram, LimitRateHoldsTheFilesToTheCap)
{
    server.Route("/r/index.html", FixtureResponse::Ok("<a href=\"big.jpg\">b</a>"));
    server.Route("/r/big.jpg", FixtureResponse::Ok(QByteArray(900 * 1024, 'r'), "image/jpeg"));
    const QString folder = target + "/rate";
    QElapsedTimer clock;
    clock.start();
    ASSERT_EQ(Run({"-o", folder, "--limit-rate", "300k", "--no-progress", Address("/r/index.html")}), 0)
        << errors.constData();
    const qint64 took = clock.elapsed();
    std::printf("[ speed cap ] 900 KiB at --limit-rate 300k: %lld ms, %.0f KiB/s\n", took, 900 * 1000.0 / double(took));
    EXPECT_NEAR(double(took), 3000, 450);
    EXPECT_EQ(QFileInfo(folder + "/big.jpg").size(), 900 * 1024);
    EXPECT_EQ(LastLine(), QByteArray("Files saved: 1, failed: 0."));
}

// With keep-alive and several at once, the files' connections are made
// while the page loads: the page's answer waits (up to 5 s) until they
// are, and the files then go out on them, no other connection made.
// Without keep-alive none is made early.
TEST_F(CliProgram, TheFilesConnectionsAreMadeWhileThePageLoads)
{
    // HTTP/1.1 keeps the connection, HTTP/1.0 ends with it.
    const auto answer = [](const QByteArray &request, const QByteArray &body) {
        return request.contains(" HTTP/1.1\r\n") ? FixtureResponse::KeptOk(body) : FixtureResponse::Ok(body);
    };
    QByteArray links;
    for (int i = 0; i < 8; ++i) {
        const QByteArray name = "f" + QByteArray::number(i) + ".jpg";
        links += "<a href=\"" + name + "\">f</a>";
        server.Route("/k/" + name, [=](const QByteArray &request) { return answer(request, "JPEG " + name); });
    }
    std::atomic<int> atPageAnswer{0};
    std::atomic<int> waitForConnections{0};
    server.Route("/k/index.html", [&](const QByteArray &request) {
        QElapsedTimer clock;
        clock.start();
        while (server.ConnectionCount() < waitForConnections && clock.elapsed() < 5000)
            QThread::msleep(5);
        atPageAnswer = server.ConnectionCount();
        return answer(request, links);
    });
    struct Case {
        QStringList options;
        int atPageAnswer, connections;
    } const cases[] = {
        {{"--keep-alive", "-j", "4"}, 5, 5},
        {{"-j", "4"}, 1, 9},
    };
    int n = 0;
    for (const Case &c : cases) {
        const int before = server.ConnectionCount();
        waitForConnections = before + c.atPageAnswer;
        const QString folder = target + "/early" + QString::number(n++);
        ASSERT_EQ(Run(QStringList{"-o", folder, "--no-progress"} + c.options + QStringList{Address("/k/index.html")}), 0)
            << errors.constData();
        EXPECT_EQ(Files(folder).size(), 8) << c.options.join(' ').toStdString();
        EXPECT_EQ(atPageAnswer - before, c.atPageAnswer) << c.options.join(' ').toStdString();
        EXPECT_EQ(server.ConnectionCount() - before, c.connections) << c.options.join(' ').toStdString();
    }
}

// A PNG's signature and IHDR naming the size, then filler to size bytes.
QByteArray PngNamedSize(quint32 width, quint32 height, qsizetype size)
{
    QByteArray bytes("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16);
    for (quint32 v : {width, height})
        bytes += QByteArray(1, char(v >> 24)) + char(v >> 16) + char(v >> 8) + char(v);
    return bytes + QByteArray(size - bytes.size(), '\x5A');
}

// --min-size: a thumbnail of 2 MB whose header says 50x50 is broken off
// after its first blocks and counts as skipped; the big picture is saved.
TEST_F(CliProgram, MinSizeBreaksOffAThumbnailAsItsHeaderArrives)
{
    constexpr qsizetype kThumbBytes = 2 * 1024 * 1024;
    FixtureResponse thumb = FixtureResponse::Ok(PngNamedSize(50, 50, kThumbBytes), "image/png");
    thumb.PaceBlock = 32 * 1024;
    thumb.PaceMs = 5;
    server.Route("/m/index.html", FixtureResponse::Ok("<a href=\"thumb.png\">t</a> <a href=\"big.png\">b</a>"));
    server.Route("/m/thumb.png", thumb);
    server.Route("/m/big.png", FixtureResponse::Ok(PngNamedSize(800, 600, 5000), "image/png"));
    for (const char *parallel : {"1", "3"}) {
        const QString folder = target + "/min" + parallel;
        ASSERT_EQ(Run({"-o", folder, "-j", parallel, "--min-size", "400x300", Address("/m/index.html")}), 0)
            << errors.constData();
        EXPECT_TRUE(output.contains("Skipped 50x50, smaller than 400x300: thumb.png\n")) << output.constData();
        EXPECT_EQ(LastLine(), QByteArray("Files saved: 1, failed: 0, skipped: 1."));
        EXPECT_EQ(Files(folder), QStringList{"big.png"});
        QElapsedTimer clock;  // the server sees the client gone a moment later
        clock.start();
        while (server.BytesSent("/m/thumb.png") < 0 && clock.elapsed() < 5000)
            QThread::msleep(5);
        const qint64 sent = server.BytesSent("/m/thumb.png");
        EXPECT_GT(sent, 0);
        std::printf("[ thumbnail ] -j %s: the server sent %lld of %lld bytes\n", parallel, qint64(sent), qint64(kThumbBytes));
        EXPECT_LT(sent, kThumbBytes / 2) << "the thumbnail was not broken off early";
    }
    // Malformed: refused before any request, with status 2.
    const int before = server.RequestCount();
    EXPECT_EQ(Run({"--min-size", "400by300", Address("/m/index.html")}), 2);
    EXPECT_TRUE(errors.contains("--min-size takes WIDTHxHEIGHT in pixels (0 to 100000), not '400by300'"))
        << errors.constData();
    EXPECT_EQ(server.RequestCount(), before);
}

TEST_F(CliProgram, ASignalEndsTheRunWithItsStatusTheSummaryAndNoPartialFile)
{
    const QString address = RouteHeldGallery();
    for (const auto &[signal, status] : {std::pair{SIGINT, 130}, std::pair{SIGTERM, 143}, std::pair{SIGHUP, 129}}) {
        EXPECT_EQ(RunUntilSignalled({"-o", target, address}, signal), status) << signal;
        EXPECT_TRUE(LastLine().startsWith("Files saved: 0, failed: ")) << output.constData();
        EXPECT_EQ(server.RequestCount(), 2) << "nothing more starts";
        EXPECT_TRUE(Files(target).isEmpty()) << Files(target).join(' ').toStdString();
    }
}

}  // namespace

namespace {

// A browser's cookies.txt: each cookie reaches only the host and path it
// was given for; another host (a second server) gets only its own.
class CliCookies : public CliProgram {
protected:
    QByteArray RequestTo(const FixtureHttpServer &s, const QByteArray &path) const
    {
        for (const QByteArray &request : s.Requests()) {
            if (request.startsWith("GET " + path + " "))
                return request;
        }
        return {};
    }
    FixtureHttpServer other;
};

TEST_F(CliCookies, SentWhereTheyBelongAndWithheldElsewhere)
{
    const QByteArray elsewhere = "http://localhost:" + QByteArray::number(other.Port()) + "/l/b.jpg";
    server.Route("/g/c.html", FixtureResponse::Ok("<a href=\"a.jpg\">a</a> <a href=\"" + elsewhere + "\">b</a>"));
    other.Route("/l/b.jpg", FixtureResponse::Ok("GIF bytes", "image/jpeg"));
    const QString cookies = target + "/cookies.txt";
    QFile file(cookies);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("# Netscape HTTP Cookie File\n"
               "127.0.0.1\tFALSE\t/g\tFALSE\t0\tsid\tabc\n"
               "#HttpOnly_127.0.0.1\tFALSE\t/\tFALSE\t0\thttp\tonly\n"
               "127.0.0.1\tFALSE\t/\tTRUE\t0\tsecure\tno\n"
               "127.0.0.1\tFALSE\t/\tFALSE\t1\told\tno\n"
               "localhost\tFALSE\t/\tFALSE\t0\tother\txyz\n"
               "not a cookie line\n");
    file.close();
    const QString folder = target + "/c";
    ASSERT_EQ(Run({"-o", folder, "--cookies", cookies, Address("/g/c.html")}), 0) << errors.constData();
    EXPECT_TRUE(output.contains("1 line of cookies.txt skipped\n")) << output.constData();
    EXPECT_TRUE(RequestTo(server, "/g/c.html").contains("\r\nCookie: sid=abc; http=only\r\n"))
        << RequestTo(server, "/g/c.html").constData();
    EXPECT_TRUE(RequestTo(server, "/g/a.jpg").contains("\r\nCookie: sid=abc; http=only\r\n"));
    EXPECT_TRUE(RequestTo(other, "/l/b.jpg").contains("\r\nCookie: other=xyz\r\n"))
        << RequestTo(other, "/l/b.jpg").constData();
    EXPECT_EQ(Files(folder), (QStringList{"a.jpg", "b.jpg"}));
}

TEST_F(CliCookies, AFileThatCannotBeReadEndsWithStatusTwoBeforeAnyRequest)
{
    EXPECT_EQ(Run({"-o", target + "/m", "--cookies", target + "/missing.txt", page}), 2);
    EXPECT_TRUE(errors.contains("Cannot read the cookies file") || output.contains("Cannot read the cookies file"))
        << output.constData() << errors.constData();
    EXPECT_EQ(server.RequestCount(), 0);
}

// Without a cookies file the requests carry no Cookie line, as before.
TEST_F(CliCookies, NoFileNoCookieLine)
{
    ASSERT_EQ(Run({"-q", "-o", target + "/n", page}), 0) << errors.constData();
    ASSERT_GT(server.RequestCount(), 0);
    for (const QByteArray &request : server.Requests())
        EXPECT_FALSE(request.contains("Cookie")) << request.constData();
}

}  // namespace

// A gallery whose pictures are on an https server that speaks HTTP/2:
// with keep-alive they all go as streams of one connection (-j 2 would
// take more HTTP/1.1 connections), never more at once than the server
// allows; a 404 among them fails alone.
class CliHttp2 : public CliProgram {
protected:
    void SetUp() override
    {
        CliProgram::SetUp();
        extraEnvironment["SSL_CERT_FILE"] = QString::fromUtf8(certificates.CaFile());
        extraEnvironment["SSL_CERT_DIR"] = QString::fromUtf8(certificates.Folder()) + "/none";
    }
    // The server, each picture's body its own name; a page on the plain
    // server links them and one that is missing.
    std::unique_ptr<TFixtureH2TlsServer> Start(uint32_t streams)
    {
        auto h2 = std::make_unique<TFixtureH2TlsServer>(
            FixtureTls{certificates.CertFile(TestLeaf::Good), certificates.KeyFile(TestLeaf::Good)},
            TH2ServerOptions{streams, 0}, [](TFixtureH2Server &s) {
                for (int i = 0; i < kPictures; ++i) {
                    const QByteArray path = "/p/f" + QByteArray::number(i) + ".jpg";
                    TH2Reply reply;
                    reply.Fields = {{"content-type", "image/jpeg"}};
                    reply.Body = {"picture " + path};
                    s.Answer(path, reply);
                }
            });
        QByteArray links;
        for (int i = 0; i < kPictures; ++i)
            links += "<a href=\"" + h2->Url("/p/f" + QByteArray::number(i) + ".jpg") + "\">f</a>\n";
        server.Route("/h2/index.html", FixtureResponse::Ok(links + "<a href=\"" + h2->Url("/p/gone.jpg") + "\">x</a>"));
        return h2;
    }
    static constexpr int kPictures = 12;
    TestCertificates certificates;
};

TEST_F(CliHttp2, ThePicturesGoAsStreamsOfOneConnectionUpToTheServersLimit)
{
    struct Case {
        uint32_t serverStreams;
        int mostAtOnce;
    } const cases[] = {{100, kPictures + 1}, {3, 3}, {1, 1}};
    int n = 0;
    for (const Case &c : cases) {
        const auto h2 = Start(c.serverStreams);
        const QString folder = target + "/h2-" + QString::number(n++);
        EXPECT_EQ(Run({"-o", folder, "--keep-alive", "-j", "2", "--no-progress", Address("/h2/index.html")}), 1)
            << errors.constData();
        EXPECT_EQ(LastLine(), QByteArray("Files saved: 12, failed: 1.")) << c.serverStreams;
        EXPECT_EQ(Files(folder).size(), kPictures);
        EXPECT_EQ(QFile(folder + "/f7.jpg").open(QIODevice::ReadOnly) ? QByteArray("picture /p/f7.jpg") : QByteArray(),
                  QByteArray("picture /p/f7.jpg"));
        EXPECT_EQ(h2->Connections(), 1) << c.serverStreams;
        EXPECT_EQ(h2->Paths().size(), size_t(kPictures + 1)) << c.serverStreams;
        // However fast the server answers, never more than it allows.
        EXPECT_LE(h2->MostOpenStreams(), c.mostAtOnce) << c.serverStreams;
        EXPECT_TRUE(output.contains("gone.jpg was not saved: the server answered 404 Not Found")) << output.constData();
    }
}
