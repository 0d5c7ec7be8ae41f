// Investors' requisites put into the directory of client requisites: the rows
// one client becomes, the replacement of existing clients as the user answers,
// a client that fails undone alone while the others stay, clients of unknown
// kind asked about, codes with quotes and wildcards taken as values, and an
// owner list refused.
#include "OwnerListTestSupport.h"

#include "core/MsgDialogs.h"
#include "core/data/KVBClientDataSet.h"
#include "core/data/KVBADOQuery.h"
#include "directories/editors/DialogSelectTypePerson.h"
#include "directories/requisites/import/ImportDataSet.h"
#include "directories/requisites/import/ImportDbfToZelt.h"
#include "documents/ports/FileDialogs.h"

#include <memory>
#include <utility>
#include <vector>

namespace {

// The clients of a file: the field names, then one row of texts per client
// ("" leaves the field NULL).
std::unique_ptr<TKVBClientDataSet> RequisitesClients(const QStringList& fields, const std::vector<QStringList>& rows)
{
    // The set lives in memory only and goes to the caller with its ownership; every test builds
    // its own, so nothing carries over between cases.
    auto clients = std::make_unique<TKVBClientDataSet>();
    for (const QString& name : fields) {
        // Every field is a string of 120 characters, the kind and the dates too, so the import
        // gets "2" or "30.06.2002" as text and has to convert it itself.
        TFieldDef field;
        field.name = name;
        field.type = ftString;
        field.size = 120;
        clients->FieldDefs().push_back(field);
    }
    // The field definitions have to be complete by now, since the set takes its columns from them.
    clients->CreateDataSet();
    for (const QStringList& row : rows) {
        clients->Append();
        // Values are matched to fields by position. A row shorter than the field list leaves the
        // remaining fields NULL; a longer one would read past the end of the names.
        for (int i = 0; i < row.size(); ++i)
            if (!row[i].isEmpty())
                clients->FieldByName(fields[i]).SetValue(row[i]);
        clients->Post();
    }
    return clients;
}

// Rows for these fields give code, name and kind in this order. The tests use kind "1" for a
// natural person (INDV), "2" for a legal entity (LEGL) and "4" for a kind the import does not
// know.
const QStringList kRequisitesNameFields{QStringLiteral("OwnerID"), QStringLiteral("Name"), QStringLiteral("Type")};

// Shared ground of the import tests: helpers that fill and empty the directory, read it back as
// short texts, and run the import over a set in memory. The queue of answers and the record of
// messages come from the base fixture, so a test queues its answers before the run and inspects
// the messages after it.
class ImportDataSetTest : public OwnerListTest
{
protected:
    // A client of the directory with a phone, a document, an account with a
    // tax exemption and requisites bound to it; ids from base up.
    void AddFullClient(int base, const QString& code)
    {
        // One number serves as the id of the owner and of the rows added below. DetailRowsOf
        // depends on this, since it looks up exemptions and bindings by the same number.
        AddOwner(base, code, QStringLiteral("INDV"));
        AddPersonRows(base, base);
        // The account code is the client's code with "_01" after it, and the binding below must
        // repeat both type and code: client A1 gets account A1_01 in each.
        AddAccount(base, base, QStringLiteral("01"), code + QStringLiteral("_01"));
        AddTaxExemption(base, base, QStringLiteral("01"));
        AddBankProp(base, base);
        AddBinding(base, base, QStringLiteral("01"), code + QStringLiteral("_01"));
    }

    // "CODE name" of every client of the directory, in the order of their texts.
    QStringList Directory()
    {
        // string_agg over no rows gives NULL, which coalesce turns into an empty text. The bar
        // separates clients, so no code or name in a test may contain one.
        const QString all =
            Scalar(QStringLiteral("select coalesce(string_agg(person_code || ' ' || name, '|'), '') from rd_owner_list"))
                .toString();
        // Splitting an empty text would give a list with one empty entry, so an empty directory is
        // turned into an empty list explicitly.
        QStringList clients = all.isEmpty() ? QStringList() : all.split(QLatin1Char('|'));
        // The query sets no order, so the list is sorted here. The comparison is by character
        // code, and expected lists must follow it: "A%" comes before "AB1", and "AB1" before
        // "A_1".
        clients.sort();
        return clients;
    }

    void ClearDirectory()
    {
        // Rows that refer to a client go before the client: bindings before requisites, and the
        // owner list last. A trigger that refuses deletion from the owner list would stop this, so
        // a test that creates one must drop it first.
        Exec(QStringLiteral("delete from rd_tax_exemption; delete from rd_bank_prop_acc; delete from rd_bank_prop; "
                            "delete from rd_owner_account; delete from phones; delete from person_reg_docs; "
                            "delete from ol_codes; delete from rd_owner_list"));
    }

    // The rows of the directory that belong to no client any more or that
    // the client with this id still has: phones, documents, accounts, tax
    // exemptions, requisites and their bindings.
    int DetailRowsOf(int ownerId)
    {
        // A client made by AddFullClient gives 6 here, one for each thing he was given, and 0 once
        // he is gone. The exemption and the binding are looked up by their own parents' ids, which
        // equal the owner's id only for clients made that way.
        return Count(QStringLiteral("phones where person_type = 'DO' and person_id = %1").arg(ownerId)) +
               Count(QStringLiteral("person_reg_docs where person_type = 'DO' and person_id = %1").arg(ownerId)) +
               Count(QStringLiteral("rd_owner_account where owner_list_id = %1").arg(ownerId)) +
               Count(QStringLiteral("rd_tax_exemption where owner_account_id = %1").arg(ownerId)) +
               Count(QStringLiteral("rd_bank_prop where owner_list_id = %1").arg(ownerId)) +
               Count(QStringLiteral("rd_bank_prop_acc where bank_prop_id = %1").arg(ownerId));
    }

    // The column of the client with the code; empty when there is none.
    QString OwnerColumn(const QString& code, const char* column)
    {
        // An aggregate without grouping returns a row even when no client matches, so a missing
        // client gives NULL and then an empty text, the same as an empty column. The column name
        // goes into the statement as it is, while the code is quoted.
        return Scalar(QStringLiteral("select max(%1) from rd_owner_list where person_code = %2")
                          .arg(QLatin1String(column), Quoted(code)))
            .toString()
            .trimmed();
    }

    int OwnerId(const QString& code)
    {
        // The match is exact and the import stores codes in upper case, so ask for F1 even when
        // the file says f1.
        return Scalar(QStringLiteral("select owner_list_id from rd_owner_list where person_code = %1").arg(Quoted(code)))
            .toInt();
    }

    QStringList Questions() const
    {
        // Only the questions about replacing are picked out, in the order they were asked; closing
        // messages and warnings have other kinds. The list covers everything recorded since the
        // messages were last reset.
        QStringList asked;
        for (const auto& m : messages.Messages())
            if (m.kind == TMessageKind::YesNoToAll)
                asked << m.text;
        return asked;
    }

    // The run over the clients; a client of no known kind is asked about as
    // given, else the question is cancelled.
    bool Run(TDataSet& clients, TImportDataSet::TAskPersonKind ask = {})
    {
        // With no callback given, an unexpected question about the kind ends the run instead of
        // being answered with a guess, and the missing clients then fail the test's checks.
        if (!ask)
            ask = [](const QString&) { return kPersonKindCancelled; };
        // The callback is moved into the import, so it must not be used here afterwards. The
        // clients come from the set; the file name only appears in the report.
        TImportDataSet import(std::move(ask));
        import.Import(QStringLiteral("clients.cds"), clients);
        // The result is a flag kept outside the import object, so it can still be read once that
        // object is gone. It tells whether clients were imported, not whether each of them
        // succeeded.
        return ClientRequisitesImported();
    }
};

// One row with all its fields filled is followed into each table it feeds. The quotes and the
// apostrophe in the name also show that texts reach the tables unchanged.
TEST_F(ImportDataSetTest, ANewClientBecomesHisDirectoryRowsWithEveryRequisite)
{
    const QStringList fields{QStringLiteral("OwnerID"),   QStringLiteral("Name"),      QStringLiteral("Type"),
                             QStringLiteral("TAX_TYPE"),  QStringLiteral("INN"),       QStringLiteral("Ident_No"),
                             QStringLiteral("Country"),   QStringLiteral("Adres"),     QStringLiteral("Phone"),
                             QStringLiteral("docum"),     QStringLiteral("Where1"),    QStringLiteral("NNDoc"),
                             QStringLiteral("BANK_NAME"), QStringLiteral("BANK_BIK"),  QStringLiteral("Bank_ACC"),
                             QStringLiteral("BENEFIC"),   QStringLiteral("OPER_NAME"), QStringLiteral("Oper_ACC")};
    // The values stand in the order of the fields above. Three are chosen for their effect: the
    // eight digits of Ident_No exceed the six that are kept, RUS has to become a two-letter code,
    // and 30.06.2002 is the last day before the document type changes.
    const auto clients = RequisitesClients(
        fields, {{QStringLiteral("f1"), QStringLiteral("ООО \"О'Хара\""), QStringLiteral("2"), QStringLiteral("5"),
                  QStringLiteral("7701000001"), QStringLiteral("12345678"), QStringLiteral("RUS"),
                  QStringLiteral("Москва, ул. Тверская, 1"), QStringLiteral("123-45-67"), QStringLiteral("6"),
                  QStringLiteral("30.06.2002"), QStringLiteral("1027700000001"), QStringLiteral("Банк"),
                  QStringLiteral("044525225"), QStringLiteral("40702810000000000001"), QStringLiteral("ООО \"О'Хара\""),
                  QStringLiteral("Отделение 5"), QStringLiteral("123")}});
    EXPECT_TRUE(Run(*clients));
    // Run has already read the flag once; this second look shows that reading does not clear it.
    EXPECT_TRUE(ClientRequisitesImported());

    // The closing message is the last one recorded, and its details hold the whole log of the run.
    const auto& done = messages.Messages().back();
    EXPECT_TRUE(done.text.startsWith(QStringLiteral("Импорт справочника реквизитов клиентов закончен")));
    // Log lines are parted by a carriage return alone. The client appears under the code as the
    // file writes it, f1, although the directory stores F1. The warning belongs to Ident_No
    // 12345678, which is stored as 123456.
    EXPECT_EQ(done.details, QStringLiteral("Начало процесса импорта справочника реквизитов клиентов из файла - clients.cds\r"
                                           " Добавление  (f1) ООО \"О'Хара\"\r"
                                           "[Предупреждение]У клиента\"f1\" поле ИИН будет обрезано до 6 символов\r"
                                           "Завершение процесса импорта справочника реквизитов клиентов из файла - "
                                           "clients.cds"));

    ASSERT_EQ(Directory(), QStringList{QStringLiteral("F1 ООО \"О'Хара\"")});
    QStringList owner;
    // The columns are read in the order of the expected values below, so a column added here needs
    // its value at the same place there.
    for (const char* column : {"person_type", "inn", "iin", "reg_country", "nationality", "post_country", "tax_category",
                               "nonresident_type", "zq_own_status", "zq_tax_type", "zq_pay_type", "zq_acc_type", "receiver"})
        owner << OwnerColumn(QStringLiteral("F1"), column);
    // Kind 2 becomes LEGL, and the one country RUS fills three columns as RU. The empty entry is
    // zq_own_status, for which NULL and an empty text look the same here.
    EXPECT_EQ(owner, (QStringList{QStringLiteral("LEGL"), QStringLiteral("7701000001"), QStringLiteral("123456"),
                                  QStringLiteral("RU"), QStringLiteral("RU"), QStringLiteral("RU"), QStringLiteral("2"),
                                  QStringLiteral("01"), QString(), QStringLiteral("2"), QStringLiteral("1"),
                                  QStringLiteral("1"), QStringLiteral("ООО \"О'Хара\"")}));

    // The import assigns the id itself, so it is looked up by the stored code before the detail
    // tables are read.
    const int id = OwnerId(QStringLiteral("F1"));
    EXPECT_EQ(Scalar(QStringLiteral("select phone_type || ':' || phone_num from phones where person_type = 'DO' and "
                                    "person_id = %1")
                         .arg(id))
                  .toString(),
              QStringLiteral("BIZZ:123-45-67"));
    // A registration document of a legal entity issued before July 2002.
    EXPECT_EQ(Scalar(QStringLiteral("select doc_type || ':' || doc_num || ':' || to_char(doc_date, 'YYYY-MM-DD') from "
                                    "person_reg_docs where person_type = 'DO' and person_id = %1")
                         .arg(id))
                  .toString(),
              QStringLiteral("STIC:1027700000001:2002-06-30"));
    // The account code keeps the file's lower case, f1_01, unlike the client's own code. In SQL,
    // joining with a NULL gives NULL, so one unset column would empty the whole text and fail the
    // check.
    EXPECT_EQ(Scalar(QStringLiteral("select account_type || ':' || account_code || ':' || transfer_income || ':' || "
                                    "tax_concession from rd_owner_account where owner_list_id = %1")
                         .arg(id))
                  .toString(),
              QStringLiteral("01:f1_01:N:N"));
    // The payee's name takes the bank's branch after it.
    EXPECT_EQ(Scalar(QStringLiteral("select b.bank_name || ':' || b.bank_bic || ':' || b.pay_accoun || ':' || b.addition "
                                    "|| ':' || b.pay_name || ':' || a.account_type || ':' || a.account_code from "
                                    "rd_bank_prop b join rd_bank_prop_acc a on a.bank_prop_id = b.bank_prop_id where "
                                    "b.owner_list_id = %1")
                         .arg(id))
                  .toString(),
              QStringLiteral("Банк:044525225:40702810000000000001:123:ООО \"О'Хара\", Отделение 5:01:f1_01"));
}

// The file holds one new client and two existing ones, so at most two questions can be asked. Each
// case queues its answers and then checks who was replaced, how often the user was asked and what
// is left of the old rows.
TEST_F(ImportDataSetTest, ExistingClientsAreReplacedOrKeptAsTheUserAnswers)
{
    const struct
    {
        const char* name;
        std::vector<int> answers;
        // The number of questions expected, which equals the number of answers queued: an answer
        // "to all" settles the second client as well, so it takes one instead of two.
        int questions;
        QStringList directory;
        // Whether the old rows of A1 and of A2 must be gone; the expected count of detail rows, 0
        // or 6, is chosen by these flags.
        bool a1Replaced;
        bool a2Replaced;
    } cases[] = {
        {"no, no", {IDNO, IDNO}, 2,
         {QStringLiteral("A1 Клиент A1"), QStringLiteral("A2 Клиент A2"), QStringLiteral("N1 Новый")}, false, false},
        {"no to all", {IDNOTOALL}, 1,
         {QStringLiteral("A1 Клиент A1"), QStringLiteral("A2 Клиент A2"), QStringLiteral("N1 Новый")}, false, false},
        {"yes to all", {IDYESTOALL}, 1,
         {QStringLiteral("A1 Первый"), QStringLiteral("A2 Второй"), QStringLiteral("N1 Новый")}, true, true},
        {"yes, no", {IDYES, IDNO}, 2,
         {QStringLiteral("A1 Первый"), QStringLiteral("A2 Клиент A2"), QStringLiteral("N1 Новый")}, true, false},
        // Cancel keeps the clients done before it.
        {"cancel", {IDCANCEL}, 1,
         {QStringLiteral("A1 Клиент A1"), QStringLiteral("A2 Клиент A2"), QStringLiteral("N1 Новый")}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages.Reset();
        ClearDirectory();
        AddFullClient(100, QStringLiteral("A1"));
        AddFullClient(200, QStringLiteral("A2"));
        // The new client comes first, so he is already in when the first question is asked, even
        // if the answer is Cancel. The code a1 is in lower case to show that it still finds the
        // stored A1.
        const auto clients =
            RequisitesClients(kRequisitesNameFields, {{QStringLiteral("N1"), QStringLiteral("Новый"), QStringLiteral("1")},
                                                      {QStringLiteral("a1"), QStringLiteral("Первый"), QStringLiteral("1")},
                                                      {QStringLiteral("A2"), QStringLiteral("Второй"), QStringLiteral("1")}});
        // Counted after the reset and before the run, so the difference below covers this run
        // alone.
        const int before = int(messages.Messages().size());
        for (const int answer : c.answers)
            messages.Answer(answer);
        Run(*clients);
        QStringList asked = Questions();
        // Keeps the last questions, as many as the case expects. The exact number is proved by the
        // message count below: for "no to all", one question and the closing message make 2.
        asked = asked.mid(asked.size() - c.questions);
        ASSERT_FALSE(asked.isEmpty());
        EXPECT_EQ(asked.first(), QStringLiteral(" (a1) Первый - Клиент с таким кодом существует, заменить?"));
        EXPECT_EQ(int(messages.Messages().size()) - before, c.questions + 1) << "the questions and the closing message";
        EXPECT_EQ(Directory(), c.directory);
        // A replaced client keeps nothing of what he had; a kept one all of it.
        EXPECT_EQ(DetailRowsOf(100), c.a1Replaced ? 0 : 6);
        EXPECT_EQ(DetailRowsOf(200), c.a2Replaced ? 0 : 6);
        // Replacing must neither lose a client nor leave a second row with his code, so there are
        // two whatever was answered.
        EXPECT_EQ(Count(QStringLiteral("rd_owner_list where person_code in ('A1', 'A2')")), 2);
        // An answer left in the queue would mean that fewer questions were asked than the case
        // provides for.
        EXPECT_EQ(messages.PendingAnswers(), 0);
    }
}

TEST_F(ImportDataSetTest, AClientThatCannotBeWrittenIsLeftAsHeWasAndTheOthersStay)
{
    // The directory refuses one client's requisites, or refuses to let one go.
    Exec(QStringLiteral("create function requisites_refuse() returns trigger language plpgsql as $$ begin "
                        "raise exception 'реквизиты % не приняты', tg_table_name; end $$"));
    // The bank's name is included so that each client brings a requisites row, the insert that the
    // first trigger watches.
    const QStringList fields{QStringLiteral("OwnerID"), QStringLiteral("Name"), QStringLiteral("Type"),
                             QStringLiteral("BANK_NAME")};
    // The first case fails while the replacement for A1 is being written, the second while the old
    // KEEP is being removed. Both clients exist beforehand, so both can be compared with what they
    // were.
    const struct
    {
        const char* name;
        const char* failing;
        const char* bank;
    } cases[] = {
        {"an insert fails", "A1", "Плохой банк"},
        {"a delete fails", "KEEP", "Банк"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages.Reset();
        ClearDirectory();
        AddFullClient(100, QStringLiteral("A1"));
        AddFullClient(300, QStringLiteral("KEEP"));
        // The triggers are created after the clients, and their conditions limit them to one bank
        // name and one client code, so the other clients are written and replaced freely.
        Exec(QStringLiteral("create trigger requisites_refuse_insert before insert on rd_bank_prop for each row when "
                            "(new.bank_name = 'Плохой банк') execute function requisites_refuse(); "
                            "create trigger requisites_refuse_delete before delete on rd_owner_list for each row when "
                            "(old.person_code = 'KEEP') execute function requisites_refuse()"));
        // Taken before the run: the failing client must reappear in this same form, under his old
        // name.
        const QStringList before = Directory();
        // The failing client stands between two new ones: N1 shows that earlier work survives the
        // failure, N2 that the run goes on after it.
        const auto clients = RequisitesClients(
            fields, {{QStringLiteral("N1"), QStringLiteral("Новый"), QStringLiteral("1"), QStringLiteral("Банк")},
                     {QString::fromUtf8(c.failing), QStringLiteral("Сбойный"), QStringLiteral("1"),
                      QString::fromUtf8(c.bank)},
                     {QStringLiteral("N2"), QStringLiteral("Последний"), QStringLiteral("2"), QStringLiteral("Банк")}});
        // Only the failing client already exists, so a single answer is enough; none may be left
        // over at the end.
        messages.Answer(IDYESTOALL);
        // One failure does not make the run a failure, because the two other clients were
        // imported.
        EXPECT_TRUE(Run(*clients));
        const auto& done = messages.Messages().back();
        EXPECT_TRUE(done.text.startsWith(QStringLiteral("Импорт справочника реквизитов клиентов закончен")));
        const QString failedLine = QStringLiteral("[Ошибка]Клиент (%1) Сбойный не загружен: ").arg(QString::fromUtf8(c.failing));
        EXPECT_TRUE(done.details.contains(failedLine)) << done.details.toStdString();
        // This text comes from the exception raised in the trigger, so the log must carry the
        // database's own message after the client's name.
        EXPECT_TRUE(done.details.contains(QStringLiteral("не приняты"))) << done.details.toStdString();
        // The failing client is as he was, whole; the others are in.
        QStringList expected = before;
        expected << QStringLiteral("N1 Новый") << QStringLiteral("N2 Последний");
        expected.sort();
        EXPECT_EQ(Directory(), expected);
        // Wrapping one side in QByteArray compares the characters; two plain char pointers would
        // be compared by address. All 6 detail rows have to be back, not only the row in the owner
        // list.
        EXPECT_EQ(DetailRowsOf(c.failing == QByteArray("A1") ? 100 : 300), 6);
        EXPECT_EQ(Count(QStringLiteral("rd_owner_list where person_code = '%1'").arg(QString::fromUtf8(c.failing))), 1);
        // The rejected requisites must leave no row behind.
        EXPECT_EQ(Count(QStringLiteral("rd_bank_prop where bank_name = 'Плохой банк'")), 0);
        EXPECT_EQ(Count(QStringLiteral("rd_owner_account where account_code in ('N1_01', 'N2_01')")), 2);
        EXPECT_EQ(messages.PendingAnswers(), 0);
        // Without this the next round would break twice: ClearDirectory could not delete KEEP, and
        // creating triggers with the same names would fail. The checks above do not leave the loop
        // early, so this line is reached even when one fails.
        Exec(QStringLiteral("drop trigger requisites_refuse_insert on rd_bank_prop; "
                            "drop trigger requisites_refuse_delete on rd_owner_list"));
    }
}

// Taken as patterns, A_1 and A% would both match the stored AB1 and raise a false question; taken
// as statement text, the apostrophe in o'b would end the string literal too soon.
TEST_F(ImportDataSetTest, CodesWithQuotesAndWildcardsAreValuesNotStatementText)
{
    AddFullClient(100, QStringLiteral("AB1"));
    AddFullClient(200, QStringLiteral("O'B"));
    const auto clients =
        RequisitesClients(kRequisitesNameFields, {{QStringLiteral("A_1"), QStringLiteral("Подчерк"), QStringLiteral("1")},
                                                  {QStringLiteral("A%"), QStringLiteral("Процент"), QStringLiteral("1")},
                                                  {QStringLiteral("o'b"), QStringLiteral("О'Брайен"), QStringLiteral("1")}});
    // One answer is queued because only o'b has a counterpart, O'B; the two codes with wildcards
    // must pass as new clients.
    messages.Answer(IDYES);
    EXPECT_TRUE(Run(*clients));
    EXPECT_EQ(Questions(), QStringList{QStringLiteral(" (o'b) О'Брайен - Клиент с таким кодом существует, заменить?")});
    EXPECT_EQ(Directory(), (QStringList{QStringLiteral("A% Процент"), QStringLiteral("AB1 Клиент AB1"),
                                        QStringLiteral("A_1 Подчерк"), QStringLiteral("O'B О'Брайен")}));
    // AB1 resembles both patterns and must keep all his rows.
    EXPECT_EQ(DetailRowsOf(100), 6);
}

// Kind 4 is unknown, so the callback is asked and its answer decides both what the directory gets
// and what is written back into the set of clients.
TEST_F(ImportDataSetTest, AClientOfNoKnownKindIsAskedAbout)
{
    const struct
    {
        const char* name;
        int answer;
        QStringList directory;
        QString personType;
        // The Type field of the client's row after the run: 2 or 1 once a kind was chosen, still 4
        // when the question was cancelled.
        QString storedType;
    } cases[] = {
        {"legal entity", kPersonKindLegl, {QStringLiteral("K1 Фирма"), QStringLiteral("K2 Следующий")},
         QStringLiteral("LEGL"), QStringLiteral("2")},
        {"natural person", kPersonKindFiz, {QStringLiteral("K1 Фирма"), QStringLiteral("K2 Следующий")},
         QStringLiteral("INDV"), QStringLiteral("1")},
        // Cancel ends the run before the client.
        {"cancelled", kPersonKindCancelled, {}, QString(), QStringLiteral("4")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages.Reset();
        ClearDirectory();
        // The second client's kind is known, so he shows two things: he raises no question of his
        // own, and after a cancel he is not imported either.
        const auto clients =
            RequisitesClients(kRequisitesNameFields, {{QStringLiteral("K1"), QStringLiteral("Фирма"), QStringLiteral("4")},
                                                      {QStringLiteral("K2"), QStringLiteral("Следующий"), QStringLiteral("1")}});
        QStringList asked;
        // The callback refers to locals of this round, which works because the run ends before
        // they go out of scope.
        Run(*clients, [&](const QString& message) {
            asked << message;
            return c.answer;
        });
        EXPECT_EQ(asked, QStringList{QStringLiteral("Не определен тип клиента (K1) Фирма")});
        EXPECT_EQ(Directory(), c.directory);
        // After a cancel there is no K1 at all, and the helper's empty text for a missing client
        // matches the empty value expected.
        EXPECT_EQ(OwnerColumn(QStringLiteral("K1"), "person_type"), c.personType);
        // The run moves through the set, so it is put back on the first client before his Type is
        // read.
        clients->First();
        EXPECT_EQ(clients->FieldByName(QStringLiteral("Type")).AsString(), c.storedType);
    }
}

TEST_F(ImportDataSetTest, AFileWithNothingToImportOrAnOwnerListWritesNothing)
{
    // The empty code leaves OwnerID NULL. Such a row is passed over without an error: the run
    // still ends with its usual closing message, but the flag stays false.
    const auto unnamed =
        RequisitesClients(kRequisitesNameFields, {{QString(), QStringLiteral("Без кода"), QStringLiteral("1")}});
    EXPECT_FALSE(Run(*unnamed));
    EXPECT_TRUE(messages.Texts().last().startsWith(QStringLiteral("Импорт справочника реквизитов клиентов закончен")));

    // Beyond the three usual fields this set has FIXDATE, and that is what makes the import take
    // it for a list of owners and refuse it with a warning.
    const auto ownerList = RequisitesClients(
        {QStringLiteral("OwnerID"), QStringLiteral("Name"), QStringLiteral("Type"), QStringLiteral("FIXDATE")},
        {{QStringLiteral("L1"), QStringLiteral("Владелец"), QStringLiteral("1"), QStringLiteral("10.03.2026")}});
    EXPECT_FALSE(Run(*ownerList));
    EXPECT_EQ(messages.Messages().back().kind, TMessageKind::Warning);
    EXPECT_TRUE(messages.Texts().last().startsWith(
        QStringLiteral("Импорт реквизитов невозможен.\nУказанный Вами файл содержит список владельцев ценных бумаг.")));
    // Nothing is cleared between the two runs, so this one check covers both.
    EXPECT_EQ(Directory(), QStringList());
}

// The mapper is called directly here, without the import around it, to show when an account needs
// bank requisites. Income paid to the depository is marked Y:Y and normally needs none; with the
// type 4RESTR08 the requisites are written all the same.
TEST_F(ImportDataSetTest, IncomePaidToTheDepositoryNeedsRequisitesOnlyInARegistrarsList)
{
    const struct
    {
        const char* name;
        const char* payee;
        const char* tranzitType; // nullptr: read from the open document, of which there is none
        // The expected transfer_income and authorizat_receipt, joined by a colon: "N:" means that
        // the income is not transferred and the second column is empty.
        QString account;
        int bankRows;
    } cases[] = {
        {"the depository, no document open", "ЗАО \"КВБ\"", nullptr, QStringLiteral("Y:Y"), 0},
        {"the depository", "ЗАО \"КВБ\"", "", QStringLiteral("Y:Y"), 0},
        {"the depository for a registrar", "ЗАО \"КВБ\"", "4RESTR08", QStringLiteral("Y:Y"), 1},
        {"another payee", "ООО \"Получатель\"", "", QStringLiteral("N:"), 1},
    };
    // Raised before use, so the cases get clients 501 to 504. The directory is not cleared between
    // them, and separate ids keep their rows apart.
    int id = 500;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++id;
        AddOwner(id, QStringLiteral("P%1").arg(id), QStringLiteral("INDV"));
        // Only the code, the payee and the bank are supplied, so the mapper has to manage without
        // the other fields of a full file.
        const auto source = RequisitesClients({QStringLiteral("OwnerID"), QStringLiteral("BENEFIC"), QStringLiteral("BANK_NAME")},
                                              {{QStringLiteral("P%1").arg(id), QString::fromUtf8(c.payee), QStringLiteral("Банк")}});
        // The mapper works on the current row of the source, so the cursor is set before the call.
        source->First();
        TKVBADOQuery owner(db());
        owner.SetSQLText(QStringLiteral("select * from rd_owner_list where owner_list_id = %1").arg(id));
        owner.Open();
        std::vector<std::unique_ptr<TKVBADOQuery>> tables;
        // The order matters: the call below picks the tables by index, accounts as 0, bindings as
        // 1 and requisites as 2.
        for (const char* table : {"rd_owner_account", "rd_bank_prop_acc", "rd_bank_prop"}) {
            tables.push_back(std::make_unique<TKVBADOQuery>(db()));
            // A condition that is never true opens the table with its columns but without rows, so
            // the mapper finds nothing there and can only add.
            tables.back()->SetSQLText(QStringLiteral("select * from %1 where 1<>1").arg(QLatin1String(table)));
            tables.back()->Open();
        }
        TImportDbfToZelt mapper;
        // The setter is left out entirely for nullptr, which is a different case from passing an
        // empty type.
        if (c.tranzitType)
            mapper.SetTranzitType(QString::fromUtf8(c.tranzitType));
        mapper.DbfAccountToOwnerList(*source, *tables[0], owner, *tables[1], *tables[2]);
        // Without coalesce a NULL receipt would turn the whole text into NULL, and "N:" could not
        // be told from a missing account.
        EXPECT_EQ(Scalar(QStringLiteral("select transfer_income || ':' || coalesce(authorizat_receipt, '') from "
                                        "rd_owner_account where owner_list_id = %1")
                             .arg(id))
                      .toString(),
                  c.account);
        EXPECT_EQ(Count(QStringLiteral("rd_bank_prop where owner_list_id = %1").arg(id)), c.bankRows);
        // The binding goes with the requisites: either both are written or neither is, so one
        // expected number serves both checks.
        EXPECT_EQ(Count(QStringLiteral("rd_bank_prop_acc where account_code = 'P%1_01'").arg(id)), c.bankRows);
    }
}

// The investors' file as the directory window hands it over: read from its
// data packet, and refused with nothing written when it is missing, an owner
// list or no data packet at all.
TEST_F(ImportDataSetTest, AFileIsReadFromItsDataPacketAndABadOneWritesNothing)
{
    // The macro must expand to a string literal, since it is joined to the rest of the path at
    // compile time.
    const QString folder = QStringLiteral(ZELT_FIXTURES_DIR "/client_requisites/");
    const struct
    {
        const char* name;
        QString file;
        TMessageKind kind;
        // Only the beginning of the message is compared, so whatever follows it may vary.
        QString text;
        QStringList directory;
    } cases[] = {
        {"missing", folder + QStringLiteral("none.cds"), TMessageKind::Warning,
         QStringLiteral("Файл - ") + folder + QStringLiteral("none.cds - не существует"), {}},
        {"owner list", folder + QStringLiteral("ownerlist.cds"), TMessageKind::Warning,
         QStringLiteral("Импорт реквизитов невозможен.\nУказанный Вами файл содержит список владельцев ценных бумаг."), {}},
        {"binary", folder + QStringLiteral("binary.cds"), TMessageKind::Warning,
         QStringLiteral("Импорт прерван. \n Возможная причина - неверный формат файла.\nОшибка: Файл не является "
                        "XML-пакетом данных клиентского набора: файл не в формате XML"),
         {}},
        {"clients", folder + QStringLiteral("clients.cds"), TMessageKind::Info,
         QStringLiteral("Импорт справочника реквизитов клиентов закончен"),
         {QStringLiteral("RQ1 Смирнов Иван Петрович"), QStringLiteral("RQ2 ООО \"Ромашка\"")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages.Reset();
        ClearDirectory();
        // No callback for unknown kinds is passed here, so the clients in the fixture file need
        // kinds that the import knows.
        TImportDataSet import;
        import.Load(c.file);
        // Exactly one message is allowed, so a refused file brings no closing message after its
        // warning. The assertion also makes sure that there is a last message to read below.
        ASSERT_EQ(messages.Messages().size(), 1u);
        EXPECT_EQ(messages.Messages().back().kind, c.kind);
        EXPECT_TRUE(messages.Texts().last().startsWith(c.text)) << messages.Texts().last().toStdString();
        EXPECT_EQ(Directory(), c.directory);
        // The flag must agree with the directory in every round. The good file comes last in the
        // table on purpose of order: its clients stay in the directory for the checks after the
        // loop.
        EXPECT_EQ(ClientRequisitesImported(), !c.directory.isEmpty());
    }
    // The values of the packet's types reach the directory: a date and a number.
    EXPECT_EQ(Scalar(QStringLiteral("select d.doc_type || ':' || to_char(d.doc_date, 'YYYY-MM-DD') from person_reg_docs d "
                                    "join rd_owner_list o on o.owner_list_id = d.person_id and d.person_type = 'DO' "
                                    "where o.person_code = 'RQ2'"))
                  .toString(),
              QStringLiteral("REGN:2002-07-01"));
    EXPECT_EQ(OwnerColumn(QStringLiteral("RQ2"), "person_type"), QStringLiteral("LEGL"));
    EXPECT_EQ(OwnerColumn(QStringLiteral("RQ1"), "person_type"), QStringLiteral("INDV"));
}

// The import asks for its file under its own title; a cancelled dialog
// imports nothing and says nothing.
TEST_F(ImportDataSetTest, TheFileIsAskedForUnderItsTitleAndCancellingDoesNothing)
{
    // Stands in for the file dialogs. It records the title and the filter it is asked with and
    // returns a prepared answer; the remaining dialogs return empty results, as if cancelled.
    struct TitledDialogs final : IFileDialogs
    {
        QStringList OpenFiles(const QString&, const QString&, bool) override { return {}; }
        QString OpenFileTitled(const QString& title, const QString& filter, const QString&) override
        {
            // Each call adds two entries, so the list is compared before the second import adds
            // its own.
            asked << title << filter;
            return answer;
        }
        QString SaveFile(const QString&, const QString&, const QString&, const QString&, int&) override { return {}; }
        QString SelectFolder(const QString&, const QString&) override { return {}; }
        QStringList asked;
        QString answer;
    } dialogs;
    // The previous dialogs are kept to be put back at the end: this object is local, and the
    // pointer to it would outlive it otherwise.
    IFileDialogs* previous = SetFileDialogs(&dialogs);
    // The answer is still empty at this point, which the import takes as a cancelled dialog.
    EXPECT_FALSE(ImportClientRequisites());
    EXPECT_EQ(dialogs.asked, (QStringList{QStringLiteral("Загрузить файл"), QStringLiteral("файл cds|*.cds|Все файлы|*.*")}));
    EXPECT_TRUE(messages.Messages().empty());

    // The same dialog now returns a file, so the difference between the two calls lies in the
    // answer alone.
    dialogs.answer = QStringLiteral(ZELT_FIXTURES_DIR "/client_requisites/clients.cds");
    EXPECT_TRUE(ImportClientRequisites());
    EXPECT_EQ(Directory(), (QStringList{QStringLiteral("RQ1 Смирнов Иван Петрович"), QStringLiteral("RQ2 ООО \"Ромашка\"")}));
    SetFileDialogs(previous);
}

} // namespace
