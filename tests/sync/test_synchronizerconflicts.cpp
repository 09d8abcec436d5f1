/*
 * Answers sync conflicts on an engine over a freshly seeded database and checks where the record
 * goes. An answered record leaves the list of open conflicts and, unless it was skipped, enters
 * the queue for the server with its final status.
 */
#include "StoreFixture.h"
#include "store/LocalStore.h"
#include "sync/SyncDataBuilderV2.h"
#include "sync/SynchronizerV2.h"

#include <QtTest>

using namespace mvt;

// The conflict answers, as the prompt's callers give them: often straight from the conflict list.
class TestSynchronizerConflicts : public QObject
{
    Q_OBJECT

private slots:
    void answerTakenFromTheConflictList_data();
    void answerTakenFromTheConflictList();
};

void TestSynchronizerConflicts::answerTakenFromTheConflictList_data()
{
    QTest::addColumn<QString>("conflict");
    QTest::addColumn<int>("tag");
    QTest::addColumn<QString>("uploaded");
    // The first letter of the pair is this computer's state and tag 0 keeps it, so DM is queued as
    // D. Tag 2 removes the conflict without queueing anything, which the empty string stands for.
    QTest::newRow("both changed, keep this computer's") << "MM" << 0 << "M";
    QTest::newRow("deleted here, keep the deletion") << "DM" << 0 << "D";
    QTest::newRow("skipped") << "MM" << 2 << "";
}

// The record handed in is an element of the list it is taken off, so it must be read before that.
void TestSynchronizerConflicts::answerTakenFromTheConflictList()
{
    QFETCH(QString, conflict);
    QFETCH(int, tag);
    QFETCH(QString, uploaded);
    QTemporaryDir dir;
    std::unique_ptr<Database> db = test::seededDatabase(dir);
    QVERIFY(db);
    LocalStore store(*db);
    SyncDataBuilderV2 builder(*db, [] { return QStringLiteral("en"); });
    SynchronizerV2 engine(store, builder, {}, QStringLiteral("app"), QStringLiteral("1.0"));
    RecipeData record(7, QStringLiteral("abc123"), 3, conflict);
    record.setName(QStringLiteral("Soup"));
    // Record 8 must survive untouched, which shows that the answered record, and not simply the
    // first, is removed.
    engine.recipesWithUserRequest() = {RecipeData(8, QStringLiteral("abc123"), 1, QStringLiteral("MM")), record};

    QVERIFY(!engine.answerConflict(engine.recipesWithUserRequest().last(), tag));

    QCOMPARE(engine.recipesWithUserRequest().size(), 1);
    QCOMPARE(engine.recipesWithUserRequest().first().primaryKey(), 8);
    const QList<RecipeData> &queue = engine.recipesToUpdateInServer();
    QCOMPARE(queue.size(), uploaded.isEmpty() ? 0 : 1);
    if (!queue.isEmpty()) {
        QCOMPARE(queue.first().primaryKey(), 7);
        // The name travels with the record, so a full copy must reach the queue, not just its key
        // and status.
        QCOMPARE(queue.first().name(), std::optional<QString>(QStringLiteral("Soup")));
        QCOMPARE(queue.first().modifiedSinceSync(), std::optional<QString>(uploaded));
    }
}

QTEST_GUILESS_MAIN(TestSynchronizerConflicts)
#include "test_synchronizerconflicts.moc"
