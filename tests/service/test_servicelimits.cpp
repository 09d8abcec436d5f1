#include "HandlerFixture.h"

#include "service/Accounts.h"
#include "service/MessageReader.h"
#include "service/MessageShape.h"
#include "service/ReplyWriter.h"
#include "service/RequestFramer.h"
#include "service/RequestRefused.h"
#include "service/ServiceDatabase.h"
#include "service/ServiceOptions.h"
#include "service/SyncHandler.h"
#include "sync/ResponseParser.h"

#include <QTemporaryDir>
#include <QtTest>

#include <optional>

using namespace mvt;
using namespace mvt::test;

namespace {

// The reason a message is refused for, or nothing when it is read.
template <typename Read> std::optional<ServiceTexts::Text> refusal(Read &&read)
{
    // Only RequestRefused is turned into a value. Any other exception passes through, so a
    // crash-like failure cannot be mistaken for an orderly refusal.
    try {
        read();
    } catch (const RequestRefused &refused) {
        return refused.reason();
    }
    return std::nullopt;
}

// A count of zero or less gives an empty array.
QByteArray repeated(const QByteArray &part, int times)
{
    QByteArray all;
    for (int i = 0; i < times; ++i)
        all += part;
    return all;
}

} // namespace

// The limits that hold the service against hostile clients, part by part: request framing, the
// shape and size of messages, the size of replies, password failures and the limit options.
class TestServiceLimits : public QObject
{
    Q_OBJECT

private slots:
    void framing_data();
    void framing();
    void goAheadIsGivenOnce();
    void messageShape_data();
    void messageShape();
    void repeatedRecordsAreReadOnce();
    void recordsPerKindAreBounded();
    void manyAttributesAndDeepNesting_data();
    void manyAttributesAndDeepNesting();
    void parseDeadline();
    void replyDraftKnowsItsSize();
    void pagesHoldWhatFitsTheReply();
    void batchPastTheReplyLimitChangesNothing();
    void failuresCountPerClientAddress();
    void failuresOnManyNamesKeepTheBackOff();
    void clientGroup_data();
    void clientGroup();
    void limitOptions_data();
    void limitOptions();
    void badValueNamesTheRange_data();
    void badValueNamesTheRange();
    void helpGivesEachRange_data();
    void helpGivesEachRange();
};

void TestServiceLimits::framing_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("progress");
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("tooLarge");
    QTest::addColumn<QByteArray>("leftover");
    // The progress column is an int, so the enumerators are converted here and framing() converts
    // the seen value in the same way before comparing.
    const int complete = int(RequestFramer::Progress::Complete);
    const int failed = int(RequestFramer::Progress::Failed);
    const int needMore = int(RequestFramer::Progress::NeedMore);
    // Holds only the request line. Each row adds its own headers and the empty line that ends the
    // head.
    const QByteArray post = "POST /p HTTP/1.1\r\n";

    // The bytes after the fifth body byte belong to the next request and must still be in the
    // buffer after take().
    QTest::newRow("stated length, next request behind it") << post + "Host: x\r\nContent-Length: 5\r\n\r\nhelloGET /"
                                                           << complete << post + "Host: x\r\nContent-Length: 5\r\n\r\n"
                                                           << QByteArray("hello") << false << QByteArray("GET /");
    // The head that comes out is not always the head that went in: a request without a body gains
    // a Content-Length of 0, so whoever reads the framed request finds a length in each case.
    QTest::newRow("no body") << QByteArray("GET / HTTP/1.1\r\nHost: x\r\n\r\n") << complete
                             << QByteArray("GET / HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n") << QByteArray()
                             << false << QByteArray();
    // The chunks of 5 and 6 bytes are joined into one body of 11, and the head states that length
    // in place of the transfer coding. The chunk extension and the trailer vanish, and the coding
    // name is matched without regard to case.
    QTest::newRow("chunked, with an extension and a trailer")
        << post + "Transfer-Encoding: Chunked\r\n\r\n5;x=y\r\nhello\r\n6\r\n world\r\n0\r\nT: v\r\n\r\nnext" << complete
        << post + "Content-Length: 11\r\n\r\n"
        << QByteArray("hello world") << false << QByteArray("next");
    QTest::newRow("go-ahead header left out") << post + "Expect: 100-continue\r\nContent-Length: 2\r\n\r\nab"
                                              << complete << post + "Content-Length: 2\r\n\r\n"
                                              << QByteArray("ab") << false << QByteArray();
    QTest::newRow("empty lines before the request")
        << QByteArray("\r\n\r\nGET / HTTP/1.1\r\n\r\n") << complete
        << QByteArray("GET / HTTP/1.1\r\nContent-Length: 0\r\n\r\n") << QByteArray() << false << QByteArray();
    // Equal repeated lengths are merged into one header, while lengths that differ fail with 400
    // in a later row.
    QTest::newRow("same length twice") << post + "Content-Length: 1\r\nContent-Length: 1\r\n\r\na" << complete
                                       << post + "Content-Length: 1\r\n\r\n"
                                       << QByteArray("a") << false << QByteArray();
    // Past the body limit of 1000 the request is complete as soon as the length is known, with an
    // empty body and tooLarge set. The framer does not wait for 2000 bytes, of which only three
    // are sent here.
    QTest::newRow("stated length past the limit")
        << post + "Content-Length: 2000\r\n\r\nabc" << complete << post + "Content-Length: 2000\r\n\r\n"
        << QByteArray() << true << QByteArray();
    // Chunk sizes are hexadecimal: 3e9 is 1001, one more than the limit. The size line alone
    // decides it, before the chunk's data has arrived.
    QTest::newRow("chunk past the limit")
        << post + "Transfer-Encoding: chunked\r\n\r\n3e9\r\nabc" << complete << post + "Content-Length: 1001\r\n\r\n"
        << QByteArray() << true << QByteArray();
    // No single chunk is large here. The sum of the 1-byte chunks passes 1000 at the last of the
    // 1001, which shows that the limit holds for the whole body and not for each chunk.
    QTest::newRow("small chunks past the limit")
        << post + "Transfer-Encoding: chunked\r\n\r\n" + repeated("1\r\na\r\n", 1001) << complete
        << post + "Content-Length: 1001\r\n\r\n"
        << QByteArray() << true << QByteArray();
    // Three of five bytes are there. The columns after progress are not compared for this outcome.
    QTest::newRow("not yet whole") << post + "Content-Length: 5\r\n\r\nhel" << needMore << QByteArray() << QByteArray()
                                   << false << QByteArray();
    // Failures: the head column holds the status.
    QTest::newRow("head too long") << post + "X: " + QByteArray(1100, 'x') + "\r\n\r\n"
                                   << failed << QByteArray("431") << QByteArray() << false << QByteArray();
    // The head limit has to apply before the empty line is found; otherwise a head that never ends
    // would keep growing the buffer.
    QTest::newRow("head without end, too long")
        << post + QByteArray(1100, 'x') << failed << QByteArray("431") << QByteArray() << false << QByteArray();
    // With two framings stated, the end of the body is ambiguous, so neither is preferred and the
    // request fails.
    QTest::newRow("both framings") << post + "Content-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n"
                                   << failed << QByteArray("400") << QByteArray() << false << QByteArray();
    // The coding is well formed but not supported, hence 501 and not 400.
    QTest::newRow("another transfer coding") << post + "Transfer-Encoding: gzip\r\n\r\n"
                                             << failed << QByteArray("501") << QByteArray() << false << QByteArray();
    QTest::newRow("chunk size not a number") << post + "Transfer-Encoding: chunked\r\n\r\nzz\r\n"
                                             << failed << QByteArray("400") << QByteArray() << false << QByteArray();
    // The chunk is the single byte "a", and "XY" stands where its line end belongs.
    QTest::newRow("chunk without its line end") << post + "Transfer-Encoding: chunked\r\n\r\n1\r\naXY" << failed
                                                << QByteArray("400") << QByteArray() << false << QByteArray();
    // A line starting with a blank would continue the header before it; it is refused, not joined.
    QTest::newRow("folded header") << post + "Host: x\r\n y\r\n\r\n"
                                   << failed << QByteArray("400") << QByteArray() << false << QByteArray();
    QTest::newRow("blank before the colon") << post + "Host : x\r\n\r\n"
                                            << failed << QByteArray("400") << QByteArray() << false << QByteArray();
    QTest::newRow("lengths that differ") << post + "Content-Length: 1\r\nContent-Length: 2\r\n\r\nab" << failed
                                         << QByteArray("400") << QByteArray() << false << QByteArray();
    QTest::newRow("length not a number") << post + "Content-Length: 1x\r\n\r\n"
                                         << failed << QByteArray("400") << QByteArray() << false << QByteArray();
}

void TestServiceLimits::framing()
{
    QFETCH(QByteArray, input);
    QFETCH(int, progress);
    QFETCH(QByteArray, head);
    QFETCH(QByteArray, body);
    QFETCH(bool, tooLarge);
    QFETCH(QByteArray, leftover);
    // Whole at once, and a byte at a time as a slow client sends it: the same request comes out.
    for (const bool byteByByte : {false, true}) {
        // The bounds are 1024 bytes of head and 1000 of body. The sizes in the rows (1100, 2000,
        // 3e9, 1001 chunks) are chosen against them, so both places must change together.
        RequestFramer framer(1024, 1000);
        std::string buffer;
        RequestFramer::Progress seen = RequestFramer::Progress::NeedMore;
        // The buffer only grows between scans, and the same framer sees it again each time. The
        // loop ends at the first outcome other than NeedMore, so in the byte-by-byte run nothing
        // behind the request is ever appended.
        for (qsizetype sent = 0; sent < input.size() && seen == RequestFramer::Progress::NeedMore;) {
            const qsizetype step = byteByByte ? 1 : input.size();
            buffer.append(input.constData() + sent, static_cast<size_t>(step));
            sent += step;
            seen = framer.scan(buffer);
        }
        QCOMPARE(int(seen), progress);
        if (seen == RequestFramer::Progress::Failed) {
            // For a failed row the head column carries the status, and the other columns are not
            // looked at.
            QCOMPARE(QByteArray::number(framer.failureStatus()), head);
        } else if (seen == RequestFramer::Progress::Complete) {
            QCOMPARE(framer.tooLarge(), tooLarge);
            const FramedRequest request = framer.take(buffer);
            QCOMPARE(QByteArray::fromStdString(request.head), head);
            QCOMPARE(QByteArray::fromStdString(request.body), body);
            // The leftover is compared only in the run that sends all at once, because the other
            // stops at the last byte of the request. An oversized request is left out too: its row
            // has an empty leftover although body bytes were sent.
            if (!tooLarge && !byteByByte)
                QCOMPARE(QByteArray::fromStdString(buffer), leftover);
        }
    }
}

void TestServiceLimits::goAheadIsGivenOnce()
{
    RequestFramer framer(1024, 1000);
    std::string buffer = "POST /p HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: 3\r\n\r\n";
    // The head is whole but its three body bytes are missing, which is the moment a client that
    // sent Expect is waiting for an answer.
    QCOMPARE(framer.scan(buffer), RequestFramer::Progress::NeedMore);
    QVERIFY(framer.wantsContinue());
    buffer += "abc";
    QCOMPARE(framer.scan(buffer), RequestFramer::Progress::Complete);
    // Takes the finished request out, so that the same framer can start on a second one.
    framer.take(buffer);
    // No go-ahead for a body that is refused anyway: the client need not send it.
    buffer = "POST /p HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: 3000\r\n\r\n";
    // The stated 3000 bytes exceed the limit of 1000, so the request is complete from its head
    // alone.
    QCOMPARE(framer.scan(buffer), RequestFramer::Progress::Complete);
    QVERIFY(!framer.wantsContinue());
}

void TestServiceLimits::messageShape_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<bool>("refused");
    QTest::newRow("attributes at the limit") << QByteArray("<a b='1' c='2' d='3' e='4'/>") << false;
    QTest::newRow("one attribute too many") << QByteArray("<a b='1' c='2' d='3' e='4' f='5'/>") << true;
    // There are two attributes but seven equals signs, so counting signs without regard to quotes
    // would pass the limit of four. The bracket inside the first value must not end the tag
    // either.
    QTest::newRow("equals signs and brackets in values") << QByteArray("<a b='x=y=z=w>v' c=\"==\"/>") << false;
    // The self-closing element counts as a level: a to e make five, and the f of the next row is
    // the sixth.
    QTest::newRow("depth at the limit") << QByteArray("<a><b><c><d><e/></d></c></b></a>") << false;
    QTest::newRow("one level too deep") << QByteArray("<a><b><c><d><e><f/></e></d></c></b></a>") << true;
    // Depth has to fall again at each closing tag. The 50 pairs never go beyond level three,
    // although the document holds 101 elements.
    QTest::newRow("siblings do not nest") << QByteArray("<a>") + repeated("<b><c/></b>", 50) + "</a>" << false;
    // Both the comment and the CDATA section contain a tag-like text with five attributes, one
    // over the limit, which would be refused if it were counted.
    QTest::newRow("comments and CDATA are not elements")
        << QByteArray("<a><!-- <b c=1 d=2 e=3 f=4 g=5> --><![CDATA[<x y=1 z=2 w=3 v=4 u=5>]]></a>") << false;
    QTest::newRow("declaration") << QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\" a=\"b\"?><a/>") << false;
    // Refused for what it is: the document stays within both limits.
    QTest::newRow("document type") << QByteArray("<!DOCTYPE a><a/>") << true;
}

void TestServiceLimits::messageShape()
{
    QFETCH(QByteArray, xml);
    QFETCH(bool, refused);
    ParseLimits limits;
    // The rows of messageShape_data() are written for exactly these two values.
    limits.maxAttributes = 4;
    limits.maxDepth = 5;
    QCOMPARE(refusal([&] { MessageShape::check(xml, limits); }).has_value(), refused);
}

void TestServiceLimits::repeatedRecordsAreReadOnce()
{
    const QByteArray node = "<Recipe Id='7,dev' Version='3' Status='U'/>";
    // The input names one recipe 81 times, the last time with another version and status, then a
    // list with the same key, then asks for a recipe page three times.
    const SyncMessage message = MessageReader::readSync(
        "<SyncPhase1 SessionID=''><Recipes>" + repeated(node, 80) + "<Recipe Id='7,dev' Version='9' Status='D'/>" +
        "</Recipes><ShopLists><ShopList Id='7,dev' Version='1' Status='U'/></ShopLists>" +
        repeated("<Recipes ItemsToTransfer='1'/>", 3) + "</SyncPhase1>");
    // The first node naming a record counts; a list with the same key is another record.
    QCOMPARE(message.records.size(), 2);
    // The last node, with version 9 and status D, neither replaces nor adds to the first.
    QCOMPARE(message.records.at(0).version, 3);
    QCOMPARE(message.records.at(1).kind, RecordKind::ShopList);
    // The three requests for a page of the same kind collapse into one.
    QCOMPARE(message.pageRequests.size(), 1);
}

void TestServiceLimits::recordsPerKindAreBounded()
{
    ParseLimits limits;
    limits.maxNodes = 5;
    // Ids run from 1 to count, so the nodes name different records and the limit is not met by way
    // of repetition.
    const auto nodes = [](const char *name, int count) {
        QByteArray all;
        for (int i = 1; i <= count; ++i)
            all += QByteArray("<") + name + " Id='" + QByteArray::number(i) + ",dev' Version='0' Status='M'/>";
        return all;
    };
    const auto read = [&](int recipes, int lists) {
        return refusal([&] {
            MessageReader::readSync("<SyncPhase1 SessionID=''><Recipes>" + nodes("Recipe", recipes) +
                                        "</Recipes><ShopLists>" + nodes("ShopList", lists) +
                                        "</ShopLists></SyncPhase1>",
                                    limits);
        });
    };
    // Ten records pass with a limit of five, because recipes and lists are counted apart.
    QCOMPARE(read(5, 5), std::nullopt);
    QCOMPARE(read(6, 0), ServiceTexts::Text::TooManyRecords);
    QCOMPARE(read(0, 6), ServiceTexts::Text::TooManyRecords);
    // Repetitions count too: they cost reading even when they are answered once.
    const QByteArray same = repeated("<Recipe Id='1,dev' Version='0' Status='U'/>", 6);
    QCOMPARE(refusal([&] {
                 MessageReader::readSync("<SyncPhase1 SessionID=''><Recipes>" + same + "</Recipes></SyncPhase1>",
                                         limits);
             }),
             ServiceTexts::Text::TooManyRecords);
}

void TestServiceLimits::manyAttributesAndDeepNesting_data()
{
    QTest::addColumn<bool>("share");
    QTest::addColumn<QByteArray>("inside");
    QByteArray attributes;
    for (int i = 0; i < 20; ++i)
        attributes += " a" + QByteArray::number(i) + "=''";
    // The tags are balanced, so the depth is the only thing to object to. A reader that recursed
    // per level would use stack for each of the 100000.
    const QByteArray deep = repeated("<IngList>", 100000) + repeated("</IngList>", 100000);
    QTest::newRow("phase 2, many attributes") << false << "<Name" + attributes + ">A</Name>";
    QTest::newRow("phase 2, deep nesting") << false << "<Name>A</Name>" + deep;
    QTest::newRow("share, many attributes") << true << "<Name" + attributes + ">A</Name>";
    QTest::newRow("share, deep nesting") << true << "<Name>A</Name>" + deep;
}

void TestServiceLimits::manyAttributesAndDeepNesting()
{
    QFETCH(bool, share);
    QFETCH(QByteArray, inside);
    // No limits are passed, so the default ones must catch both shapes, and they must do so for a
    // shared recipe as well as for a sync message.
    const auto read = [&] {
        if (share)
            MessageReader::readShare("<Recipe>" + inside + "</Recipe>");
        else
            MessageReader::readSync("<SyncPhase2 SessionID='s'><Recipes><Recipe Id='1,dev' Version='0' Status='M'>" +
                                    inside + "</Recipe></Recipes></SyncPhase2>");
    };
    QCOMPARE(refusal(read), ServiceTexts::Text::Unreadable);
}

void TestServiceLimits::parseDeadline()
{
    ParseLimits limits;
    // A deadline already past makes the outcome independent of the machine's speed: even this tiny
    // message is refused, without any waiting.
    limits.deadline = ParseLimits::Clock::now() - std::chrono::seconds(1);
    QCOMPARE(refusal([&] {
                 MessageReader::readSync("<SyncPhase1 SessionID=''><ShopListItemHistory/></SyncPhase1>", limits);
             }),
             ServiceTexts::Text::TooSlow);
}

void TestServiceLimits::replyDraftKnowsItsSize()
{
    // Photos of every length modulo three, between texts and one after another.
    ReplyDraft draft(QStringLiteral("<a>"));
    // Base64 turns each started group of three bytes into four characters, so lengths 0 to 6 give
    // 0, 4, 4, 4, 8, 8 and 8. The empty photo adds nothing and leaves just the separator.
    for (int bytes = 0; bytes < 7; ++bytes) {
        draft.appendPhoto(QByteArray(bytes, 'x'));
        draft += QStringLiteral("|");
    }
    // Each photo is encoded by itself with its own padding. Encoding the two as one run of bytes
    // would give eXp3 in place of eXo=dw==.
    draft.appendPhoto(QByteArray("yz"));
    draft.appendPhoto(QByteArray("w"));
    ReplyDraft whole;
    // Appending a draft must carry over its photos and its size: 3 + 7 + 36 + 8 characters here,
    // 58 with the closing tag.
    whole += draft;
    whole += QStringLiteral("</a>");
    const QString text = whole.text();
    QCOMPARE(whole.size(), text.size());
    QCOMPARE(text, QStringLiteral("<a>|eA==|eHg=|eHh4|eHh4eA==|eHh4eHg=|eHh4eHh4|eXo=dw==</a>"));

    // A full copy in a reply reads as the same fields a download page holds.
    RecipeCopy copy;
    // The ampersand needs escaping in XML, so the two ways of writing the fields must also agree
    // on that.
    copy.name = QStringLiteral("Pan & vino");
    copy.photo = QByteArray(1000, '\x01');
    copy.categories << QStringLiteral("Bread");
    const ReplyDraft node = ReplyWriter::recipeNode(RecordKey{4, QStringLiteral("dev")}, 7, QStringLiteral("MS"), copy);
    QCOMPARE(node.text(), QStringLiteral("<Recipe Id='4,dev' Version='7' Status='MS'>") +
                              ReplyWriter::recipeFields(copy) + QStringLiteral("</Recipe>"));
    QCOMPARE(node.size(), node.text().size());
}

void TestServiceLimits::pagesHoldWhatFitsTheReply()
{
    // Two photos of 60 KiB (80 KiB in Base64) fit, a third does not.
    HandlerFixture fixture(20, 200 * 1024);
    fixture.storePhotos(5);
    QList<int> pages;
    ResponseParser device;
    // Each round sends the session id the parser holds, so the pages continue one another. The
    // recipes are cleared first so that the count is of this page alone, and the cap of ten rounds
    // keeps a paging fault from looping forever.
    do {
        device.resetParser();
        device.recipes().clear();
        device.parseResponse(fixture.send("<SyncPhase1 SessionID='" + device.sessionId().toUtf8() +
                                          "'><Recipes ItemsToTransfer='1'/></SyncPhase1>"));
        pages << device.recipes().size();
    } while (device.remainRecipes() != QLatin1String("0") && pages.size() < 10);
    QCOMPARE(pages, QList<int>({2, 2, 1}));

    // Even a limit below one record sends one per page, so paging comes to its end.
    HandlerFixture tight(20, 1024);
    tight.storePhotos(5);
    ResponseParser single;
    single.parseResponse(tight.send("<SyncPhase1 SessionID=''><Recipes ItemsToTransfer='1'/></SyncPhase1>"));
    QCOMPARE(single.recipes().size(), 1);
    QCOMPARE(single.remainRecipes(), QStringLiteral("4"));
}

void TestServiceLimits::batchPastTheReplyLimitChangesNothing()
{
    HandlerFixture fixture(20, 100 * 1024);
    fixture.storePhotos(2);
    const QByteArray session = fixture.openSession();
    // Record 3 is stored without a photo, so that later it fits in a reply beside one photo of 80
    // KiB under the limit of 100.
    fixture.send("<SyncPhase2 SessionID='" + session +
                 "'><Recipes><Recipe Id='3,dev' Version='0' Status='M'><Name>C</Name></Recipe></Recipes></SyncPhase2>");
    const QByteArray opening = "<SyncPhase1 SessionID='" + session + "'><Recipes>";
    // Two full copies with photos would pass the limit: the batch is refused, its deletion undone.
    QCOMPARE(refusal([&] {
                 fixture.send(opening +
                              "<Recipe Id='3,dev' Version='3' Status='D'/><Recipe Id='1,dev' Version='0' Status='U'/>"
                              "<Recipe Id='2,dev' Version='0' Status='U'/></Recipes></SyncPhase1>");
             }),
             ServiceTexts::Text::ReplyTooLarge);
    ResponseParser parser;
    // The same session is used again after the refusal. Asking for record 3 from version 0 shows
    // whether it still exists: had the deletion been kept, it could not come back as a full copy.
    parser.parseResponse(fixture.send(opening + "<Recipe Id='3,dev' Version='0' Status='U'/>"
                                                "<Recipe Id='1,dev' Version='0' Status='U'/></Recipes></SyncPhase1>"));
    // The count is checked before the loop, which would pass without comparing anything if the
    // reply were empty.
    QCOMPARE(parser.recipes().size(), 2);
    for (const RecipeData &record : parser.recipes())
        QCOMPARE(record.modifiedSinceSync().value_or(QString()), QStringLiteral("MS"));
}

void TestServiceLimits::failuresCountPerClientAddress()
{
    // Declared before the database, so it is destroyed after it and the file is closed before its
    // directory is removed.
    QTemporaryDir dir;
    ServiceDatabase db(dir.filePath(QStringLiteral("s.sqlite")));
    Accounts accounts(db);
    QCOMPARE(accounts.add(QStringLiteral("cook"), QStringLiteral("right-password")), Accounts::AddResult::Added);
    const QString guesser = QStringLiteral("192.0.2.7");
    // Later guesses may already be throttled and not checked at all, so the loop only demands that
    // none is accepted.
    for (int i = 0; i < 6; ++i)
        QVERIFY(accounts.verify(QStringLiteral("cook"), QStringLiteral("guess %1").arg(i), guesser).outcome !=
                Accounts::Outcome::Accepted);
    // The owner elsewhere gets in; the guesser's address still waits, even with the right password.
    QCOMPARE(accounts.verify(QStringLiteral("cook"), QStringLiteral("right-password"), QStringLiteral("198.51.100.1"))
                 .outcome,
             Accounts::Outcome::Accepted);
    // This comes after the owner's success on purpose: a login from elsewhere must not clear the
    // guesser's wait.
    QCOMPARE(accounts.verify(QStringLiteral("cook"), QStringLiteral("right-password"), guesser).outcome,
             Accounts::Outcome::Throttled);
    // One IPv6 subscriber's addresses count together.
    for (int i = 0; i < 4; ++i)
        accounts.verify(QStringLiteral("cook"), QStringLiteral("guess"), QStringLiteral("2001:db8:1:2::%1").arg(i + 1));
    // This address has not been used before, yet it is throttled by the four failures of its
    // neighbours, which differ from it only in the last part.
    QCOMPARE(
        accounts.verify(QStringLiteral("cook"), QStringLiteral("guess"), QStringLiteral("2001:db8:1:2::99")).outcome,
        Accounts::Outcome::Throttled);
    // The fourth part of the address differs, so this is another network with a count of its own.
    QCOMPARE(
        accounts.verify(QStringLiteral("cook"), QStringLiteral("right-password"), QStringLiteral("2001:db8:1:3::1"))
            .outcome,
        Accounts::Outcome::Accepted);
}

// The table of failures is bounded; filling it with names failed once must not free a name that
// is being guessed.
void TestServiceLimits::failuresOnManyNamesKeepTheBackOff()
{
    QTemporaryDir dir;
    ServiceDatabase db(dir.filePath(QStringLiteral("s.sqlite")));
    Accounts accounts(db, 4, 2);
    QCOMPARE(accounts.add(QStringLiteral("cook"), QStringLiteral("right-password")), Accounts::AddResult::Added);
    const QString guesser = QStringLiteral("192.0.2.7");
    // These four are checked and refused without a wait between them; the wait begins after the
    // fourth.
    for (int i = 0; i < 4; ++i)
        QCOMPARE(accounts.verify(QStringLiteral("cook"), QStringLiteral("guess %1").arg(i), guesser).outcome,
                 Accounts::Outcome::Refused);
    // The fifth failure makes the address wait two seconds, time enough for the names that follow.
    QTest::qWait(1100);
    QCOMPARE(accounts.verify(QStringLiteral("cook"), QStringLiteral("guess 4"), guesser).outcome,
             Accounts::Outcome::Refused);
    // Refused, not throttled, although the address is waiting for the first name: the wait belongs
    // to the name and the address together.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(accounts.verify(QStringLiteral("name %1").arg(i), QStringLiteral("guess"), guesser).outcome,
                 Accounts::Outcome::Refused);
    // Has to run within the two seconds after the fifth failure. If the other names had pushed
    // this one out of the table, the right password would be accepted here.
    QCOMPARE(accounts.verify(QStringLiteral("cook"), QStringLiteral("right-password"), guesser).outcome,
             Accounts::Outcome::Throttled);
}

void TestServiceLimits::clientGroup_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("group");
    QTest::newRow("IPv4") << "192.0.2.7"
                          << "192.0.2.7";
    // Both spellings must give one group, or a client could be counted twice under the same
    // address.
    QTest::newRow("IPv4 written as IPv6") << "::ffff:192.0.2.7"
                                          << "192.0.2.7";
    // The first four parts are kept and the rest dropped, which is what lets neighbouring
    // addresses share their failures.
    QTest::newRow("IPv6 by its network") << "2001:db8:1:2:aaaa:bbbb:cccc:dddd"
                                         << "2001:db8:1:2::/64";
    QTest::newRow("none") << ""
                          << "";
}

void TestServiceLimits::clientGroup()
{
    QFETCH(QString, address);
    QFETCH(QString, group);
    QCOMPARE(Accounts::clientGroup(address), group);
}

void TestServiceLimits::limitOptions_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("valid");
    QTest::newRow("sizes with units") << QStringList{"--max-body", "8M", "--max-reply", "512K", "--buffer-budget", "1G"}
                                      << true;
    QTest::newRow("unknown unit") << QStringList{"--max-body", "8Q"} << false;
    // The number fits 64 bits by itself, but times 2^30 it is about 6.4e19, beyond the 64-bit
    // range, so the multiplication has to be checked as well as the digits.
    QTest::newRow("a count too large for its unit") << QStringList{"--buffer-budget", "60000000000G"} << false;
    QTest::newRow("too few nodes") << QStringList{"--max-nodes", "4"} << false;
    QTest::newRow("no rate") << QStringList{"--min-rate", "0"} << false;
    QTest::newRow("times and counts") << QStringList{"--header-timeout", "3", "--parse-timeout",   "4",
                                                     "--keep-alive-max", "7", "--password-checks", "2"}
                                      << true;
}

void TestServiceLimits::limitOptions()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, valid);
    QString error;
    // Each row gets the same database option, so the outcome depends on the limit options alone.
    const std::optional<ServiceOptions> options = ServiceOptions::parse(arguments + QStringList{"--db", "x"}, &error);
    QCOMPARE(options.has_value(), valid);
    if (!options)
        return;
    const ServiceLimits &limits = options->limits;
    // Tells the two valid rows apart. A new valid row without --max-body would land in the other
    // branch and be held to its values.
    if (arguments.contains(QLatin1String("--max-body"))) {
        QCOMPARE(limits.maxBodyBytes, 8 * ServiceLimits::mib);
        // A stated --max-reply is the limit as given, whereas the default below depends on the
        // page size passed in.
        QCOMPARE(limits.replyLimit(20), 512 * ServiceLimits::kib);
        QCOMPARE(limits.bufferBudgetBytes, 1024 * ServiceLimits::mib);
    } else {
        QCOMPARE(limits.headerSeconds, 3);
        QCOMPARE(limits.parseSeconds, 4);
        QCOMPARE(limits.keepAliveRequests, 7);
        QCOMPARE(limits.passwordChecks, 2);
        // Without --max-reply a reply has room for a full page at the photo cap.
        QCOMPARE(limits.replyLimit(20), 60 * ServiceLimits::mib);
    }
}

void TestServiceLimits::badValueNamesTheRange_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("error");
    QTest::newRow("too shallow") << QStringList{"--max-depth", "4"}
                                 << "--max-depth takes a number from 8 to 10000, not 4";
    QTest::newRow("too few attributes") << QStringList{"--max-attributes", "7"}
                                        << "--max-attributes takes a number from 8 to 10000, not 7";
    QTest::newRow("too few nodes") << QStringList{"--max-nodes", "4"}
                                   << "--max-nodes takes a number from 5 to 1000000, not 4";
    QTest::newRow("port past the last") << QStringList{"--port", "70000"}
                                        << "--port takes a number from 0 to 65535, not 70000";
    QTest::newRow("seconds") << QStringList{"--parse-timeout", "0"}
                             << "--parse-timeout takes a number of seconds from 1 to 86400, not 0";
    QTest::newRow("size with an unknown unit")
        << QStringList{"--max-body", "8Q"} << "--max-body takes a size from 1K to 4G, not 8Q";
    QTest::newRow("value missing") << QStringList{"--db", "x", "--max-depth"}
                                   << "--max-depth needs a number from 8 to 10000";
    QTest::newRow("unknown option") << QStringList{"--max-dept", "40"} << "unknown option: --max-dept";
}

// A value out of range says what the option takes instead of leaving the user to guess.
void TestServiceLimits::badValueNamesTheRange()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);
    QString message;
    QVERIFY(!ServiceOptions::parse(arguments, &message));
    QCOMPARE(message, error);
}

void TestServiceLimits::helpGivesEachRange_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("range");
    QTest::newRow("port") << "--port N"
                          << "0 to 65535 [8733]";
    QTest::newRow("key age") << "--key-max-age S"
                             << "0 to 315360000 [900]";
    QTest::newRow("depth") << "--max-depth N"
                           << "8 to 10000 [32]";
    QTest::newRow("attributes") << "--max-attributes N"
                                << "8 to 10000 [16]";
    QTest::newRow("nodes") << "--max-nodes N"
                           << "5 to 1000000 [500]";
    QTest::newRow("body") << "--max-body SIZE"
                          << "1K to 4G [32M]";
    QTest::newRow("budget") << "--buffer-budget SIZE"
                            << "1M to 64G [256M]";
}

// --help gives the range of an option on that option's own line.
void TestServiceLimits::helpGivesEachRange()
{
    QFETCH(QString, option);
    QFETCH(QString, range);
    const QStringList lines = ServiceOptions::usage().split(QLatin1Char('\n'));
    const auto line = std::find_if(lines.cbegin(), lines.cend(), [&](const QString &text) {
        return text.trimmed().startsWith(option + QLatin1Char(' '));
    });
    QVERIFY2(line != lines.cend(), qPrintable(ServiceOptions::usage()));
    QVERIFY2(line->contains(QLatin1Char(' ') + range + QLatin1Char(' ')), qPrintable(*line));
}

// Runs with a QCoreApplication and no GUI, which still gives qWait() its event loop. The moc
// include below is needed because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestServiceLimits)
#include "test_servicelimits.moc"
