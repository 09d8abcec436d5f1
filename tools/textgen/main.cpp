// Turns the text catalogue data file into the language tables, so that a text is written in one place only and a
// key missing from any language stops the build instead of showing an empty label.
#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>
#include <QString>
#include <QStringDecoder>
#include <QStringList>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <utility>

namespace {

// The code becomes part of class and file names and heads a catalogue column; the name appears in
// messages and in a generated comment.
struct Language
{
    QString code;
    QString name;
};

// The order here is the column order of the catalogue and the index into Entry::texts. English
// must stay first, because the placeholder count of the other languages is measured against index
// 0.
const Language languages[] = {{"EN", "English"}, {"ES", "Spanish"}, {"PT", "Portuguese"}};
constexpr int languageCount = int(std::size(languages));
const QString placeholder = QStringLiteral("%@");

// One catalogue line. The generators read texts.at(column) unchecked, so an entry may be passed on
// only with one text for each language.
struct Entry
{
    QString key;
    QStringList texts;
};

void complain(const QString &message)
{
    std::fprintf(stderr, "mvt-textgen: %s\n", qPrintable(message));
}

// Reads every entry; each fault is reported with its line so that all of them can be mended in one go.
bool readCatalogue(const QString &path, QList<Entry> &entries)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        complain(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
        return false;
    }
    // Unlike a plain conversion, the decoder remembers invalid bytes. Its result is converted only
    // when it becomes a QString, so content has to be a QString, not auto, for hasError() to tell
    // anything.
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString content = decoder.decode(file.readAll());
    if (decoder.hasError()) {
        complain(QStringLiteral("%1: not valid UTF-8").arg(path));
        return false;
    }

    // A key becomes a C++ method name in the generated classes, so nothing that would break an
    // identifier gets through.
    static const QRegularExpression keyPattern(QStringLiteral("^Form_[A-Za-z0-9_]+$"));
    // Gives "key", "EN", "ES" and "PT" joined by tabs.
    QString expectedHeader = QStringLiteral("key");
    for (const Language &language : languages)
        expectedHeader += u'\t' + language.code;

    bool ok = true;
    bool headerSeen = false;
    QHash<QString, int> lineOfKey;
    // Blank lines are kept by the split, so index + 1 is the line number an editor shows.
    const QStringList lines = content.split(u'\n');
    for (qsizetype index = 0; index < lines.size(); ++index) {
        const int lineNumber = int(index) + 1;
        QString line = lines.at(index);
        // Files with Windows line ends would otherwise carry a carriage return after the closing
        // quote of the last text.
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.trimmed().isEmpty() || line.startsWith(u'#'))
            continue;
        // Notes the fault but does not leave the loop; the caller decides whether to skip the
        // line. All three values go into one arg() call, so a "%1" inside a path or message is not
        // filled by mistake.
        const auto fail = [&](const QString &message) {
            complain(QStringLiteral("%1:%2: %3").arg(path, QString::number(lineNumber), message));
            ok = false;
        };
        if (!headerSeen) {
            // Set even when the header is wrong, so the header is reported once and the lines
            // after it are still checked as entries.
            headerSeen = true;
            if (line != expectedHeader)
                fail(QStringLiteral("the first line must name the columns: %1")
                         .arg(QString(expectedHeader).replace(u'\t', u' ')));
            continue;
        }

        const QStringList fields = line.split(u'\t');
        const QString key = fields.first();
        if (!keyPattern.match(key).hasMatch()) {
            fail(QStringLiteral("\"%1\" is not a key name (Form_ followed by letters and digits)").arg(key));
            continue;
        }
        // At most four fields: the key and three texts. Too few fields pass here and are reported
        // below, by language.
        if (fields.size() > 1 + languageCount) {
            fail(QStringLiteral("%1 has more than %2 texts (a tab inside a text?)").arg(key).arg(languageCount));
            continue;
        }
        Entry entry{key, {}};
        bool entryOk = true;
        for (int column = 0; column < languageCount; ++column) {
            const QString &languageName = languages[column].name;
            // A line with only a key and an English text has two fields, so the Spanish and
            // Portuguese columns read as blank and each gets its own message.
            const QString field = column + 1 < fields.size() ? fields.at(column + 1) : QString();
            if (field.trimmed().isEmpty()) {
                fail(QStringLiteral("%1 has no %2 text").arg(key, languageName));
                entryOk = false;
            } else if (field.size() < 2 || !field.startsWith(u'"') || !field.endsWith(u'"')) {
                // The length test is there for a field that is a single quote character, which
                // both starts and ends with a quote.
                fail(QStringLiteral("the %1 text of %2 must stand in double quotes").arg(languageName, key));
                entryOk = false;
            } else if (field.size() == 2) {
                fail(QStringLiteral("the %1 text of %2 is empty").arg(languageName, key));
                entryOk = false;
            } else {
                // Only the outer quotes go. Blanks and quotes inside them belong to the text; the
                // catalogue has no escapes, so "Say "hi"" yields Say "hi".
                const QString text = field.mid(1, field.size() - 2);
                const bool hasControl = std::any_of(text.cbegin(), text.cend(),
                                                    [](QChar c) { return c.category() == QChar::Other_Control; });
                if (hasControl) {
                    fail(QStringLiteral("the %1 text of %2 holds a control character").arg(languageName, key));
                    entryOk = false;
                }
                entry.texts.append(text);
            }
        }
        // The list may be shorter than the number of languages now, and the comparison below would
        // read past its end.
        if (!entryOk)
            continue;
        // A translation with a different number of placeholders would swallow or misplace the values it gets.
        const qsizetype placeholders = entry.texts.first().count(placeholder);
        for (int column = 1; column < languageCount; ++column) {
            if (entry.texts.at(column).count(placeholder) != placeholders) {
                // The "%@" in this message survives arg(), which replaces only a percent sign
                // followed by a number. The last two calls fill %3 and %4 in turn.
                fail(QStringLiteral("the %1 text of %2 has %3 placeholders \"%@\", the English one %4")
                         .arg(languages[column].name, key)
                         .arg(entry.texts.at(column).count(placeholder))
                         .arg(placeholders));
                entryOk = false;
            }
        }
        // The line of the first definition is kept, so a third copy is also reported against the
        // first.
        if (lineOfKey.contains(key)) {
            fail(QStringLiteral("%1 is already defined on line %2").arg(key).arg(lineOfKey.value(key)));
            continue;
        }
        // A key whose placeholders differ is recorded too, so that a later copy of it is still
        // found.
        lineOfKey.insert(key, lineNumber);
        if (entryOk)
            entries.append(entry);
    }
    if (!headerSeen) {
        complain(QStringLiteral("%1: no column line and no keys").arg(path));
        // An empty list is reported only if nothing else went wrong; otherwise the earlier
        // messages already explain it.
        ok = false;
    } else if (ok && entries.isEmpty()) {
        complain(QStringLiteral("%1: no keys").arg(path));
        ok = false;
    }
    return ok;
}

// Written with universal character names so the generated sources stay plain ASCII whatever the compiler's charset.
QString cppLiteral(const QString &text)
{
    QString out = QStringLiteral("QStringLiteral(\"");
    // Whole code points, not UTF-16 units: a character above 0xffff is two surrogates in a
    // QString, and C++ does not allow a universal character name for a surrogate.
    for (const char32_t codePoint : text.toUcs4()) {
        if (codePoint == U'"' || codePoint == U'\\') {
            out += u'\\';
            out += QChar(char16_t(codePoint));
        } else if (codePoint >= 0x20 && codePoint < 0x7f) {
            out += QChar(char16_t(codePoint));
        } else if (codePoint <= 0xffff) {
            out += QStringLiteral("\\u%1").arg(uint(codePoint), 4, 16, QLatin1Char('0'));
        } else {
            out += QStringLiteral("\\U%1").arg(uint(codePoint), 8, 16, QLatin1Char('0'));
        }
    }
    out += QStringLiteral("\")");
    return out;
}

const char banner[] = "// Generated by mvt-textgen from resources/texts/catalogue.tsv: edit that file, not this one.\n";

// Writes the header of the base class. Each key becomes a virtual getter with a null default, and
// keyCount is the number of entries, so indexes run from 0 to keyCount - 1.
QString baseHeader(const QList<Entry> &entries)
{
    QString out;
    QTextStream s(&out);
    s << banner << "#pragma once\n\n#include <QString>\n\nnamespace mvt {\n\n"
      << "// The text table type: every text is absent here; each language table answers all of them.\n"
      << "class r_Resource\n{\npublic:\n"
      << "    static constexpr int keyCount = " << entries.size() << ";\n\n"
      << "    virtual QString language() const { return QString(); }\n";
    for (const Entry &entry : entries)
        s << "    virtual QString " << entry.key << "() const { return QString(); }\n";
    s << "\n    // Every key in table order, for checks that walk the whole table.\n"
      << "    static QString keyName(int index);\n"
      << "    QString text(int index) const;\n\n"
      << "protected:\n"
      << "    // The tables live for the whole process and are never deleted through this type.\n"
      << "    ~r_Resource() = default;\n"
      << "};\n\n} // namespace mvt\n";
    return out;
}

// Writes keyName() and text() from the same list in the same order, so that one index means the
// same key in both. The emitted text() calls the virtual getter and so answers from whichever
// table it is called on.
QString baseSource(const QList<Entry> &entries)
{
    QString out;
    QTextStream s(&out);
    s << banner << "#include \"texts/r_Resource.h\"\n\nnamespace mvt {\n\n"
      << "QString r_Resource::keyName(int index)\n{\n    static const char *const names[] = {\n";
    // C++ has no arrays of size zero, so this depends on readCatalogue() refusing a catalogue
    // without keys.
    for (const Entry &entry : entries)
        s << "        \"" << entry.key << "\",\n";
    s << "    };\n    if (index < 0 || index >= keyCount)\n        return QString();\n"
      << "    return QString::fromLatin1(names[index]);\n}\n\n"
      << "QString r_Resource::text(int index) const\n{\n    switch (index) {\n";
    for (qsizetype i = 0; i < entries.size(); ++i)
        s << "    case " << i << ":\n        return " << entries.at(i).key << "();\n";
    s << "    default:\n        return QString();\n    }\n}\n\n} // namespace mvt\n";
    return out;
}

// Each getter is emitted with override, so a language class that no longer matches the keys of the
// base header fails to compile.
QString languageHeader(const Language &language, const QList<Entry> &entries)
{
    const QString cls = QStringLiteral("r_Resource") + language.code;
    QString out;
    QTextStream s(&out);
    s << banner << "#pragma once\n\n#include \"texts/r_Resource.h\"\n\nnamespace mvt {\n\n"
      << "// The " << language.name << " texts.\n"
      << "class " << cls << " final : public r_Resource\n{\npublic:\n"
      << "    QString language() const override;\n";
    for (const Entry &entry : entries)
        s << "    QString " << entry.key << "() const override;\n";
    s << "};\n\n} // namespace mvt\n";
    return out;
}

// The column selects both the language and the text within each entry, which is why it is passed
// instead of a Language.
QString languageSource(int column, const QList<Entry> &entries)
{
    const Language &language = languages[column];
    const QString cls = QStringLiteral("r_Resource") + language.code;
    QString out;
    QTextStream s(&out);
    s << banner << "#include \"texts/" << cls << ".h\"\n\nnamespace mvt {\n\n"
      << "QString " << cls << "::language() const\n{\n    return " << cppLiteral(language.code) << ";\n}\n";
    for (const Entry &entry : entries)
        s << "\nQString " << cls << "::" << entry.key << "() const\n{\n    return "
          << cppLiteral(entry.texts.at(column)) << ";\n}\n";
    s << "\n} // namespace mvt\n";
    return out;
}

// Writes the class the program asks for texts. It only declares r_Resource, so code that includes
// it does not depend on the table headers.
QString resourceHeader(const QList<Entry> &entries)
{
    QString out;
    QTextStream s(&out);
    s << banner << "#pragma once\n\n#include <QString>\n#include <QStringList>\n\nnamespace mvt {\n\n"
      << "class r_Resource;\n\n"
      << "// The text catalogue: every text the program shows, in the current language (English until changed).\n"
      << "class Resource\n{\npublic:\n"
      << "    Resource() = delete;\n\n"
      << "    // \"EN\", \"ES\" or \"PT\".\n"
      << "    static QString language();\n"
      << "    // \"es\" in any case selects Spanish, \"pt\" Portuguese, anything else (or no code) English.\n"
      << "    static void setLanguage(const QString &code);\n"
      << "    // Fills each \"%@\" of text, left to right, with the next value; inserted values are never scanned.\n"
      << "    static QString format(const QString &text, const QStringList &values);\n\n";
    for (const Entry &entry : entries)
        s << "    static QString " << entry.key << "();\n";
    s << "\nprivate:\n    static const r_Resource &current();\n};\n\n} // namespace mvt\n";
    return out;
}

// Bodies are written for the key getters only; language(), setLanguage(), format() and current()
// get none from this tool. Each getter asks current() anew, so a language change shows at the next
// call, while strings already fetched stay as they are.
QString resourceSource(const QList<Entry> &entries)
{
    QString out;
    QTextStream s(&out);
    s << banner << "#include \"texts/Resource.h\"\n#include \"texts/r_Resource.h\"\n\nnamespace mvt {\n";
    for (const Entry &entry : entries)
        s << "\nQString Resource::" << entry.key << "()\n{\n    return current()." << entry.key << "();\n}\n";
    s << "\n} // namespace mvt\n";
    return out;
}

// An unchanged file keeps its time stamp, so a catalogue edit rebuilds only what it changes.
bool writeIfChanged(const QString &path, const QString &content)
{
    // Both files are opened without text mode, so the bytes compare exactly and line ends are "\n"
    // on every platform.
    const QByteArray bytes = content.toUtf8();
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == bytes)
        return true;
    // Windows does not let a file be replaced while it is open.
    existing.close();
    // Writes to a temporary file that takes the place of the old one only at commit(). If opening
    // or writing fails, commit() is not reached and the old file stays whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        complain(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
        return false;
    }
    return true;
}

} // namespace

// Returns 2 for a wrong call and 1 for a bad catalogue or a failed write. The catalogue is checked
// completely before the output directory is touched, so a refused one leaves nothing behind.
int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: mvt-textgen CATALOGUE.tsv OUTPUT-DIRECTORY\n");
        return 2;
    }
    const QString input = QString::fromLocal8Bit(argv[1]);
    const QString outDir = QString::fromLocal8Bit(argv[2]);
    QList<Entry> entries;
    if (!readCatalogue(input, entries)) {
        complain(QStringLiteral("%1: the text tables were not generated").arg(input));
        return 1;
    }

    // All contents are built in memory before the first write: these four files and two for each
    // language, ten in all.
    QList<std::pair<QString, QString>> files = {
        {QStringLiteral("r_Resource.h"), baseHeader(entries)},
        {QStringLiteral("r_Resource.cpp"), baseSource(entries)},
        {QStringLiteral("Resource.h"), resourceHeader(entries)},
        {QStringLiteral("ResourceTexts.cpp"), resourceSource(entries)},
    };
    for (int column = 0; column < languageCount; ++column) {
        const QString cls = QStringLiteral("r_Resource") + languages[column].code;
        files.append({cls + QStringLiteral(".h"), languageHeader(languages[column], entries)});
        files.append({cls + QStringLiteral(".cpp"), languageSource(column, entries)});
    }
    // Also succeeds when the directory already exists.
    if (!QDir().mkpath(outDir)) {
        complain(QStringLiteral("cannot create %1").arg(outDir));
        return 1;
    }
    // Stops at the first file that cannot be written; those before it stay in their new form.
    for (const auto &[name, content] : files) {
        if (!writeIfChanged(outDir + u'/' + name, content))
            return 1;
    }
    return 0;
}
