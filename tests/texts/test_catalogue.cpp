#include "texts/Resource.h"
#include "texts/r_ResourceEN.h"
#include "texts/r_ResourceES.h"
#include "texts/r_ResourcePT.h"

#include <QtTest>

#include <atomic>
#include <thread>

using namespace mvt;

class TestCatalogue : public QObject
{
    Q_OBJECT

private slots:
    // Has to stay the first slot declared, since even cleanup() chooses a language.
    void englishBeforeAnyChoice();
    void language_data();
    void language();
    void verbatim_data();
    void verbatim();
    void everyKeyInEveryLanguage();
    void absentInTheBaseTable();
    void format_data();
    void format();
    void switchWhileReading();
    void cleanup();
};

// Must run first: nothing has chosen a language yet.
void TestCatalogue::englishBeforeAnyChoice()
{
    QCOMPARE(Resource::language(), QStringLiteral("EN"));
    QCOMPARE(Resource::Form_NewRecipe(), QStringLiteral("New recipe"));
    const r_ResourceEN english;
    QCOMPARE(Resource::Form_CreateAccount(), english.Form_CreateAccount());
}

void TestCatalogue::language_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("newRecipe");
    QTest::newRow("no code") << QString() << "EN"
                             << "New recipe";
    QTest::newRow("empty text") << ""
                                << "EN"
                                << "New recipe";
    QTest::newRow("english") << "en"
                             << "EN"
                             << "New recipe";
    QTest::newRow("unknown falls back") << "fr"
                                        << "EN"
                                        << "New recipe";
    // The whole code is compared, not its first two letters, so a regional code ends at English.
    QTest::newRow("region part is no match") << "pt-BR"
                                             << "EN"
                                             << "New recipe";
    QTest::newRow("no trimming") << " es"
                                 << "EN"
                                 << "New recipe";
    QTest::newRow("spanish") << "es"
                             << "ES"
                             << "Nueva receta";
    QTest::newRow("upper case") << "ES"
                                << "ES"
                                << "Nueva receta";
    QTest::newRow("mixed case") << "Es"
                                << "ES"
                                << "Nueva receta";
    QTest::newRow("portuguese") << "pt"
                                << "PT"
                                << "Nova receita";
}

// For "fr" the language is Portuguese first, so reading "New recipe" afterwards shows that the
// unknown code really switched it and was not just ignored. For "pt" the start is Spanish instead.
void TestCatalogue::language()
{
    QFETCH(QString, code);
    QFETCH(QString, expected);
    QFETCH(QString, newRecipe);
    // Start from another language so that falling back to English is a real change.
    Resource::setLanguage(expected == QLatin1String("PT") ? QStringLiteral("es") : QStringLiteral("pt"));
    Resource::setLanguage(code);
    QCOMPARE(Resource::language(), expected);
    QCOMPARE(Resource::Form_NewRecipe(), newRecipe);
}

void TestCatalogue::verbatim_data()
{
    QTest::addColumn<QString>("actual");
    QTest::addColumn<QString>("expected");
    // The text is fetched here, right after the language is set, and stored in the row as a plain
    // string. The language in force when verbatim() runs therefore has no effect on the result.
    // The expected text goes through fromUtf8 because many rows hold accented letters.
    const auto row = [](const char *name, const char *code, QString (*key)(), const char *expected) {
        Resource::setLanguage(QString::fromLatin1(code));
        QTest::newRow(name) << key() << QString::fromUtf8(expected);
    };
    // Misspellings and stray blanks are expected exactly as they stand, so changing such a text in
    // the catalogue means changing its row as well.
    row("en shopping sist", "en", &Resource::Form_NewShoppingList, "New shopping sist");
    row("en successfuly", "en", &Resource::Form_RecipeLoaded, "The recipe has been loaded successfuly");
    row("en occured", "en", &Resource::Form_UnableToProcessServerResponse1,
        "An error has occured when trying to contact the server");
    row("en leading comma", "en", &Resource::Form_UnableToProcessServerResponse2, ", please try again later");
    row("en conflict trailing blank", "en", &Resource::Form_RecipeModifiedInBothSides,
        "Recipe '%@' that you modified has been modified by someone else, ");
    row("en list conflict trailing blank", "en", &Resource::Form_ShoppingListIPhoneDeletedServerModified,
        "Shopping list '%@' that you deleted has been modified by someone else, ");
    row("en apostrophe", "en", &Resource::Form_RemainServerVersion, "Don't keep my version");
    row("en four placeholders", "en", &Resource::Form_SendingReceiving, "%@ %@ of %@ %@");
    row("es connfigurar", "es", &Resource::Form_PageSetup, "Connfigurar Página");
    row("es accents", "es", &Resource::Form_Password, "Contraseña");
    row("es done", "es", &Resource::Form_Done, "OK");
    row("es conflict trailing blank", "es", &Resource::Form_RecipeIPhoneDeletedServerModified,
        "La receta '%@' que eliminaste ha sido modificada por alguien más, ");
    row("es no trailing blank", "es", &Resource::Form_CreateAccount, "Si no tienes una cuenta Morvantelo, crea una");
    row("pt modicada", "pt", &Resource::Form_ShoppingListIPhoneModifiedServerDeleted,
        "A lista '%@' que você modificou foi modicada por alguém mais, ");
    row("pt compatilhar", "pt", &Resource::Form_ShareRecipett, "Compatilhar a receita com todo o mundo");
    row("pt double blank", "pt", &Resource::Form_PrintRecipett, "Imprimir a  receita");
    row("pt trailing blank", "pt", &Resource::Form_CreateAccount, "Si você não tem uma conta Morvantelo, crie una ");
    row("pt short form", "pt", &Resource::Form_Share, "Compart.");
    row("pt same as spanish", "pt", &Resource::Form_Quit, "Salir");
    row("pt historial", "pt", &Resource::Form_History, "Historial");
    row("pt diaeresis", "pt", &Resource::Form_SuggestionItems, "Sugestão de artigo baseada na freqüência de compra");
    row("pt sending of", "pt", &Resource::Form_SendingReceiving, "%@ %@ de %@ %@");
}

void TestCatalogue::verbatim()
{
    QFETCH(QString, actual);
    QFETCH(QString, expected);
    QCOMPARE(actual, expected);
}

void TestCatalogue::everyKeyInEveryLanguage()
{
    // The original tables come first, whole and in their order; the texts the program adds follow them.
    constexpr int originalKeys = 135;
    QVERIFY(r_Resource::keyCount > originalKeys);
    QCOMPARE(r_Resource::keyName(0), QStringLiteral("Form_File"));
    QCOMPARE(r_Resource::keyName(originalKeys - 1), QStringLiteral("Form_CreateAccount"));
    QVERIFY(r_Resource::keyName(r_Resource::keyCount).isNull());
    const r_ResourceEN english;
    const r_ResourceES spanish;
    const r_ResourcePT portuguese;
    const r_Resource *tables[] = {&english, &spanish, &portuguese};
    QSet<QString> names;
    for (int index = 0; index < r_Resource::keyCount; ++index) {
        const QString name = r_Resource::keyName(index);
        QVERIFY2(!names.contains(name), qPrintable(name));
        names.insert(name);
        for (const r_Resource *table : tables)
            QVERIFY2(!table->text(index).isEmpty(), qPrintable(table->language() + u' ' + name));
    }
    QVERIFY(english.text(r_Resource::keyCount).isNull());
    QCOMPARE(spanish.text(0), QStringLiteral("Archivo"));
    QCOMPARE(portuguese.text(originalKeys - 1), QString::fromUtf8("Si você não tem uma conta Morvantelo, crie una "));
}

void TestCatalogue::absentInTheBaseTable()
{
    // A derived type is needed even with nothing in it: the destructor of r_Resource is protected,
    // so a local variable of that type would not compile.
    struct Blank : r_Resource
    {};
    const Blank blank;
    QVERIFY(blank.language().isNull());
    QVERIFY(blank.Form_File().isNull());
    // Index 0 leads to Form_File(), which Blank does not override, so the null text of the base
    // comes back.
    QVERIFY(blank.text(0).isNull());
}

void TestCatalogue::format_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("expected");
    QTest::newRow("conflict keeps its comma and blank")
        << "Recipe '%@' that you modified has been modified by someone else, " << QStringList{"Soup"}
        << "Recipe 'Soup' that you modified has been modified by someone else, ";
    // The "%@" inside "50%@ off" must survive. Scanning the filled text again from the start would
    // put "Pie" there and leave the second placeholder empty-handed.
    QTest::newRow("inserted placeholder is not filled again")
        << "Recipe '%@' and '%@'" << QStringList{"50%@ off", "Pie"} << "Recipe '50%@ off' and 'Pie'";
    QTest::newRow("four values in order")
        << "%@ %@ of %@ %@" << QStringList{"Sending", "3", "10", "Recipes"} << "Sending 3 of 10 Recipes";
    QTest::newRow("missing values leave placeholders")
        << "%@ %@ of %@ %@" << QStringList{"Sending", "3"} << "Sending 3 of %@ %@";
    QTest::newRow("extra values are ignored") << "a %@ b" << QStringList{"1", "2"} << "a 1 b";
    // The inserted "5%" meets the "@" that follows the first placeholder and forms a new "%@"
    // across the seam. It must not count as a placeholder, so "x" goes to the last one.
    QTest::newRow("value ending in percent") << "%@@ %@" << QStringList{"5%", "x"} << "5%@ x";
    QTest::newRow("no placeholders") << "plain" << QStringList{"x"} << "plain";
    // Only a percent sign directly followed by "@" is a placeholder; this first one is followed by
    // a blank.
    QTest::newRow("lone percent sign") << "100% %@" << QStringList{"sure"} << "100% sure";
}

void TestCatalogue::format()
{
    QFETCH(QString, text);
    QFETCH(QStringList, values);
    QFETCH(QString, expected);
    QCOMPARE(Resource::format(text, values), expected);
}

void TestCatalogue::switchWhileReading()
{
    const QSet<QString> accepted = {QStringLiteral("New recipe"), QStringLiteral("Nueva receta"),
                                    QStringLiteral("Nova receita")};
    std::atomic<bool> stop = false;
    // Wrong texts are counted, not checked in the thread, because a failing QCOMPARE or QVERIFY
    // only returns from the function it stands in, here the lambda.
    std::atomic<int> wrong = 0;
    std::thread reader([&] {
        while (!stop.load()) {
            if (!accepted.contains(Resource::Form_NewRecipe()))
                ++wrong;
        }
    });
    const QStringList codes = {QStringLiteral("es"), QStringLiteral("pt"), QStringLiteral("en")};
    // The remainder walks through es, pt, en over and over; round 19999 leaves 1, so the loop ends
    // in Portuguese.
    for (int round = 0; round < 20000; ++round)
        Resource::setLanguage(codes.at(round % codes.size()));
    // Must come before join(), or the reader would loop for ever. Nothing between starting the
    // thread and joining it may return early: destroying a thread that is still joinable ends the
    // program.
    stop = true;
    reader.join();
    QCOMPARE(wrong.load(), 0);
}

void TestCatalogue::cleanup()
{
    // Runs after each data row too, so no row inherits the language of the one before.
    Resource::setLanguage(QStringLiteral("en"));
}

// Needs no display, as the main function it makes creates only a QCoreApplication.
QTEST_GUILESS_MAIN(TestCatalogue)
#include "test_catalogue.moc"
