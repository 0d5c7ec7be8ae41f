// The closing refresh of a database already at the program's version, and what
// the update run leaves for it: the digest of the resources in control and,
// per record the closing steps write, the digest of the text the program stored.
#include "ChainTemplates.h"
#include "UpdateTestSupport.h"

#include "core/MsgDialogs.h"
#include "updatelib/CatalogCategoryDigests.h"
#include "updatelib/ClosingRefresh.h"
#include "updatelib/ClosingSteps.h"
#include "updatelib/ResourceDigest.h"
#include "updatelib/StoredTexts.h"
#include "updatelib/UpdateContext.h"

#include <gtest/gtest.h>

namespace {

// Reads the resource by its path rather than through the print form reader, so the substitute
// readers below can build on it without calling themselves.
QByteArray libraryForm(const QString& name)
{
    return LoadResourceBytes(QStringLiteral("printforms/") + name);
}

QStringList errorBoxes(const RecordingMessageService& messages)
{
    return messages.Texts();
}

// Pins the order in which the decision is made, with plain words standing where digests would be.
// Row "old" against stored "old" gives Write, since the program's own text is still there; row
// "user" against stored "old" gives Keep, since somebody changed it. The list of earlier texts
// counts when no digest is kept.
TEST(StoredTextFate, TheProgramReplacesOnlyItsOwnTextOrNone)
{
    const QString wanted = QStringLiteral("new");
    struct Case
    {
        const char* name;
        // The first member is true when the row holds no text, the second is the digest of what it
        // holds. A true flag leads to Write even though "marker" matches neither the wanted nor
        // the stored value.
        TRowText now;
        const char* stored; // "" when no digest is kept for the record
        QStringList earlier;
        TTextFate fate;
    };
    const Case cases[] = {
        {"the row holds this build's text", {false, wanted}, "old", {}, TTextFate::Same},
        {"the row holds no text", {true, QStringLiteral("marker")}, "old", {}, TTextFate::Write},
        {"the row holds what the program stored", {false, QStringLiteral("old")}, "old", {}, TTextFate::Write},
        {"a user wrote over what the program stored", {false, QStringLiteral("user")}, "old", {}, TTextFate::Keep},
        {"nothing kept: an earlier build's text", {false, QStringLiteral("old")}, "", {QStringLiteral("old")},
         TTextFate::Write},
        {"nothing kept: a text no build had", {false, QStringLiteral("user")}, "", {QStringLiteral("old")},
         TTextFate::Keep},
        {"a kept digest outweighs the earlier builds' texts", {false, QStringLiteral("old")}, "other",
         {QStringLiteral("old")}, TTextFate::Keep},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecideTextFate(c.now, wanted, QString::fromLatin1(c.stored), c.earlier), c.fate) << c.name;
}

// The digest has 64 characters, repeats for the same resources, and changes when a single form
// gains one space. That sensitivity is what lets a refresh notice a build whose forms differ.
TEST(ProgramResourceDigest, FollowsTheBytesOfEveryFormThePlaceholdersToo)
{
    const QString digest = ProgramResourceDigest();
    EXPECT_EQ(digest.size(), 64);
    EXPECT_EQ(ProgramResourceDigest(), digest);
    for (const char* changed : {"PRINT_FORM_CA041_XSD_V4", "MF010"}) {
        const QString name = QString::fromLatin1(changed);
        // The reader passes every form through unchanged except the one named, which gets one
        // space more. The name is captured by value, and the reader that was set before is kept
        // for putting back.
        const TPrintFormReader previous = SetPrintFormReader([name](const QString& form) {
            return form == name ? libraryForm(form) + " " : libraryForm(form);
        });
        EXPECT_NE(ProgramResourceDigest(), digest) << changed;
        // Put back inside the loop, so the second form's change is measured alone and not on top
        // of the first.
        SetPrintFormReader(previous);
    }
    // With the reader restored the first value returns, which shows that no result of the altered
    // reader was held on to.
    EXPECT_EQ(ProgramResourceDigest(), digest);
}

// A fresh copy of the database the real chain makes at the current version,
// the protocol recorded.
class ClosingRefreshTest : public ChainDatabaseTest
{
protected:
    void SetUp() override
    {
        ChainDatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The sink writes into a member of this fixture, so TearDown has to take it away before
        // the fixture is destroyed.
        SetUpdateProtocolSink([this](const QString& line) { protocol << line; });
    }
    void TearDown() override
    {
        SetUpdateProtocolSink({});
        // Some tests set a reader of their own and may end early on a failed assertion. An empty
        // reader brings back the library's resources for the tests that follow.
        SetPrintFormReader({});
        ChainDatabaseTest::TearDown();
    }

    // The digest of the resources the database was last brought up to, as the run stored it in the
    // control table. The tests compare it with ProgramResourceDigest() of the running program.
    QString keptDigest() const
    {
        return valueDirect(db(), QStringLiteral("select VarValue from control where systemid = 'SYS' and "
                                                "varname = 'RESOURCES_DIGEST'"))
            .toString();
    }

    QStringList protocol;
};

// Where each kind of record lives, and how a test empties it or writes a user's text into it.
struct RecordKind
{
    // The value in the kind column of zelt_stored_texts; the other fields are pieces of SQL that
    // go into the statements as they stand, quotes included.
    const char* kind;
    const char* table;
    // An expression, not always a column: templates are known by name and version joined with a
    // colon.
    const char* key;
    const char* text;
    const char* noText;
    const char* usersText;
};

// The "no text" values differ on purpose: null, the bare marker, the marker with blanks around it,
// and an empty string. The refresh has to take each of them for a missing text. The user's texts
// are mostly built on the text already there, so they differ from it by a small addition.
const RecordKind kKinds[] = {
    {"rpt_templates.rpt_template", "rpt_templates", "print_form_id", "rpt_template", "null",
     "convert_to('<форма пользователя/>', 'UTF8')"},
    {"doc_categories", "doc_categories", "code", "sql_str", "'@NOT_WRITTEN_YET@'", "sql_str || ' -- свой'"},
    {"sqls.sql_str", "sqls", "sql_id", "sql_str", "' @NOT_WRITTEN_YET@ '", "sql_str || ' -- свой'"},
    {"xml_templates.xml_template", "xml_templates", "xml_template_name || ':' || xml_template_version",
     "xml_template", "''", "xml_template || '<!-- свой -->'"},
};

// Finds the row a record_key belongs to. The keys are kept in lower case, so the row's key is
// lowered too, and the cast to text lets the numeric print_form_id pass through the same
// expression.
QString whereKey(const RecordKind& k, const QString& key)
{
    return QStringLiteral(" where lower((%1)::text) = '%2'").arg(QLatin1String(k.key), key);
}

// The update run keeps, for every record the closing steps wrote, the digest of
// what the record holds, and the digest of the resources it was made with.
TEST_F(ClosingRefreshTest, TheUpdateRunKeepsTheDigestOfEveryTextItStored)
{
    EXPECT_EQ(keptDigest(), ProgramResourceDigest());
    // ReadRowTexts and ReadCategoryTexts are given no connection, so they need the update context
    // open on this database. Their results are copies held in the table below, and the context can
    // be closed before they are compared.
    InitUpdateContext(db());
    struct Read
    {
        const char* kind;
        TRowTexts rows;
    };
    const Read reads[] = {
        {"rpt_templates.rpt_template",
         ReadRowTexts(QStringLiteral("rpt_templates"), QStringLiteral("print_form_id"), QStringLiteral("rpt_template"))},
        {"control.vardata", ReadRowTexts(QStringLiteral("control"), QStringLiteral("varname"), QStringLiteral("vardata"))},
        {"doc_categories", ReadCategoryTexts()},
        {"sqls.sql_str",
         ReadRowTexts(QStringLiteral("sqls"), QStringLiteral("sql_id"), QStringLiteral("convert_to(sql_str, 'UTF8')"))},
        {"xml_templates.xml_template",
         ReadRowTexts(QStringLiteral("xml_templates"), QStringLiteral("xml_template_name || ':' || xml_template_version"),
                      QStringLiteral("convert_to(xml_template, 'UTF8')"))},
    };
    DoneUpdateContext();
    for (const Read& r : reads) {
        const QStringList kept = columnDirect(
            db(), QStringLiteral("select record_key || ' ' || digest from zelt_stored_texts where kind = '%1'").arg(r.kind));
        // Without this a kind with no kept digests at all would pass, as the loop below would have
        // nothing to compare.
        EXPECT_FALSE(kept.isEmpty()) << r.kind;
        for (const QString& line : kept) {
            // The key ends at the first space and the rest is the digest. A key the table does not
            // hold yields an empty entry, whose digest then fails the comparison.
            const QString key = line.section(QLatin1Char(' '), 0, 0);
            EXPECT_EQ(r.rows.value(key).digest, line.section(QLatin1Char(' '), 1)) << r.kind << " " << key.toStdString();
        }
    }
    // The loop checks the rows that are there; this one makes sure that the control template
    // written by the forms' step is among them.
    EXPECT_EQ(valueDirect(db(), QStringLiteral("select count(*) from zelt_stored_texts where kind = 'control.vardata' "
                                               "and record_key = 'doclisterrortemplate'"))
                  .toInt(),
              1);
}

// Per kind of record: one that holds no text takes this build's, one a user
// changed stays, and a print form of the program's that a later build changed
// takes the new one; the users' choice of forms is not touched.
TEST_F(ClosingRefreshTest, ALaterBuildsTextsGoWhereARecordHoldsNoneOrTheProgramsOwn)
{
    // One pair of records per kind: the key and former text of the one that is emptied, and the
    // key and changed text of the one a user wrote over.
    struct Picked
    {
        const RecordKind* kind;
        QString emptied;
        QString usersOwn;
        QString emptiedText;
        QString usersText;
    };
    // Reads a record's text through a cast, so that a binary form and a plain query can both be
    // compared as strings.
    const auto text = [this](const RecordKind& k, const QString& key) {
        return valueDirect(db(), QStringLiteral("select (%1)::text from %2").arg(QLatin1String(k.text), QLatin1String(k.table)) +
                                     whereKey(k, key))
            .toString();
    };
    std::vector<Picked> picked;
    for (const RecordKind& k : kKinds) {
        // The two lowest keys of each kind: the first is emptied, the second gets the user's text.
        // Both have a kept digest, so the fate of each is decided against it.
        const QStringList keys = columnDirect(
            db(), QStringLiteral("select record_key from zelt_stored_texts where kind = '%1' order by 1 limit 2").arg(k.kind));
        ASSERT_EQ(keys.size(), 2) << k.kind;
        // The text is read before the row is emptied, because it is what the refresh must bring
        // back.
        Picked p{&k, keys[0], keys[1], text(k, keys[0]), QString()};
        execDirect(db(), QStringLiteral("update %1 set %2 = %3").arg(QLatin1String(k.table), QLatin1String(k.text),
                                                                      QLatin1String(k.noText)) +
                             whereKey(k, p.emptied));
        execDirect(db(), QStringLiteral("update %1 set %2 = %3").arg(QLatin1String(k.table), QLatin1String(k.text),
                                                                      QLatin1String(k.usersText)) +
                             whereKey(k, p.usersOwn));
        // Read back after the update, since the user's text is an expression the server works out,
        // such as the old query with a comment added.
        p.usersText = text(k, p.usersOwn);
        picked.push_back(p);
    }
    // A later build's text of a form the program stored.
    const QString laterRow = valueDirect(db(), QStringLiteral("select max(record_key::int) from zelt_stored_texts where "
                                                              "kind = 'rpt_templates.rpt_template'"))
                                 .toString();
    // The later build's form must be a third row, untouched by the changes above. The kept keys
    // were sorted as text and this one as a number ("10" comes before "9" as text), so the
    // difference is checked, not assumed. The front entry is the print forms' pair, as kKinds
    // begins with them.
    ASSERT_NE(laterRow, picked.front().emptied);
    ASSERT_NE(laterRow, picked.front().usersOwn);
    const QString later =
        valueDirect(db(), QStringLiteral("select print_form from rpt_templates where print_form_id = %1").arg(laterRow)).toString();
    // Plays the later build: one form has other bytes, so both the digest of the resources and
    // that form's wanted text differ from what the database holds.
    SetPrintFormReader([later](const QString& name) {
        return name == later ? libraryForm(name) + "<!-- later -->" : libraryForm(name);
    });
    // The users' choice of forms as one string, taken before the refresh for comparison
    // afterwards.
    const QString choices = columnDirect(db(), QStringLiteral("select t::text from rpt_rel_od t order by 1")).join(QLatin1Char('\n'));

    RecordingMessageService messages;
    const ScopedMessageService service(messages);
    ASSERT_TRUE(RunClosingRefresh(db(), DefaultClosingSteps())) << errorBoxes(messages).join(QLatin1Char('\n')).toStdString();

    for (const Picked& p : picked) {
        EXPECT_EQ(text(*p.kind, p.emptied), p.emptiedText) << p.kind->kind << " " << p.emptied.toStdString();
        EXPECT_EQ(text(*p.kind, p.usersOwn), p.usersText) << p.kind->kind << " " << p.usersOwn.toStdString();
    }
    // This row still held what the program had stored, so its digest matched the kept one and the
    // new text went in.
    EXPECT_EQ(valueDirect(db(), QStringLiteral("select rpt_template from rpt_templates where print_form_id = %1").arg(laterRow))
                  .toByteArray(),
              libraryForm(later) + "<!-- later -->");
    EXPECT_EQ(columnDirect(db(), QStringLiteral("select t::text from rpt_rel_od t order by 1")).join(QLatin1Char('\n')), choices);
    // The substitute reader is still set, so this is the digest of the later build's resources,
    // not of those the database was made with.
    EXPECT_EQ(keptDigest(), ProgramResourceDigest());
    EXPECT_EQ(protocol.first(), QStringLiteral("Обновление ресурсов программы в базе данных версии 181.1 ..."));
    // The first arg call fills in the kind of record and leaves %2, which the second fills with
    // the count. Queries and unload templates share one line, so one changed query and one changed
    // template make 2, while categories and forms have 1 each.
    const QString unknown = QStringLiteral("[предупреждение] %1, текст которых в базе данных не известен программе "
                                           "(изменён пользователем или записан прежней сборкой), оставлено как было: %2.");
    for (const QString& line : {unknown.arg(QStringLiteral("Категорий документов")).arg(1),
                                unknown.arg(QStringLiteral("Запросов и шаблонов выгрузки")).arg(2),
                                unknown.arg(QStringLiteral("Печатных форм и шаблонов")).arg(1),
                                QStringLiteral("Ресурсы программы в базе данных обновлены.")})
        EXPECT_TRUE(protocol.contains(line)) << line.toStdString() << "\n" << protocol.join(QLatin1Char('\n')).toStdString();
    // The user's texts are still known as changed: the next refresh keeps them too.
    for (const Picked& p : picked)
        EXPECT_EQ(valueDirect(db(), QStringLiteral("select count(*) from zelt_stored_texts where kind = '%1' and "
                                                   "record_key = '%2'")
                                        .arg(QLatin1String(p.kind->kind), p.usersOwn))
                      .toInt(),
                  1);
}

// A database made before the program kept its digests: a form that holds a
// text an earlier build's resource had is the program's; any other text is not.
TEST_F(ClosingRefreshTest, WithoutKeptDigestsAnEarlierBuildsFormIsTheProgramsOwn)
{
    QString resource;
    QString earlier;
    // Takes the first line of the list that concerns a print form. Its fields are parted by tabs:
    // the group, the resource name, and the value that is matched as a row's digest.
    for (const QString& line : LoadScriptResource(QStringLiteral("closing/EARLIER_TEXTS")).split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("printforms\t"))) {
            resource = line.section(QLatin1Char('\t'), 1, 1);
            earlier = line.section(QLatin1Char('\t'), 2, 2);
            break;
        }
    ASSERT_FALSE(earlier.isEmpty());
    // With the table gone no digest is kept for any record, so the decision rests on the list of
    // earlier texts.
    execDirect(db(), QStringLiteral("drop table zelt_stored_texts"));
    InitUpdateContext(db());
    const TStoredTexts stored(QStringLiteral("rpt_templates.rpt_template"), QStringLiteral("printforms"));
    // The resource name is passed in upper case to show that the lookup does not depend on case.
    EXPECT_EQ(stored.Fate(QStringLiteral("290"), {false, earlier}, QStringLiteral("new"), resource.toUpper()), TTextFate::Write);
    EXPECT_EQ(stored.Fate(QStringLiteral("290"), {false, QStringLiteral("user")}, QStringLiteral("new"), resource),
              TTextFate::Keep);
    // The same digest under another resource's name counts as unknown: an earlier text speaks for
    // its own form and no other.
    EXPECT_EQ(stored.Fate(QStringLiteral("290"), {false, earlier}, QStringLiteral("new"), QStringLiteral("MF010")),
              TTextFate::Keep)
        << "another form's earlier text";
    DoneUpdateContext();
}

// A refresh that fails leaves the database as it found it, and says so.
TEST_F(ClosingRefreshTest, AFailingRefreshIsRolledBackWhole)
{
    // The control template, which the refresh writes after the other forms, cannot be written.
    execDirect(db(), QStringLiteral("delete from control where systemid = 'SYS' and varname = 'RESOURCES_DIGEST'; "
                                    "update sqls set sql_str = '@NOT_WRITTEN_YET@' where sql_id = (select record_key from "
                                    "zelt_stored_texts where kind = 'sqls.sql_str' order by 1 limit 1); "
                                    "update rpt_templates set rpt_template = null where print_form_id = (select "
                                    "min(print_form_id) from rpt_templates where print_form like 'PRINT_FORM_%'); "
                                    "update control set vardata = null where varname = 'DOCLISTERRORTEMPLATE'; "
                                    "alter table control add constraint no_template check "
                                    "(varname <> 'DOCLISTERRORTEMPLATE' or vardata is null)"));
    // One checksum per table, with the rows put in order first, so their physical order has no
    // influence. The kept digests and the control table are included, because a rollback of the
    // texts alone would leave those claiming a refresh that did not happen.
    const auto state = [this] {
        return columnDirect(db(), QStringLiteral("select md5(string_agg(t::text, ',' order by t::text)) from sqls t union all "
                                                 "select md5(string_agg(t::text, ',' order by t::text)) from rpt_templates t "
                                                 "union all select md5(string_agg(t::text, ',' order by t::text)) from "
                                                 "zelt_stored_texts t union all select md5(string_agg(t::text, ',' order "
                                                 "by t::text)) from control t"));
    };
    const QStringList before = state();
    RecordingMessageService messages;
    const ScopedMessageService service(messages);
    EXPECT_FALSE(RunClosingRefresh(db(), DefaultClosingSteps()));
    EXPECT_EQ(state(), before);
    const QStringList boxes = errorBoxes(messages);
    // One box for the whole failure, and it carries the server's text with the constraint's name,
    // which proves that the refresh failed at the intended place.
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes.first().contains(QStringLiteral("no_template"))) << boxes.first().toStdString();
    EXPECT_EQ(protocol.last(),
              QStringLiteral("[Ошибка] Обновление ресурсов программы не выполнено: база данных оставлена как была."));
}

} // namespace
