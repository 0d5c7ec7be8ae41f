// Client files written by the test as DBF tables and loaded into an owner
// list through the import's binding, conversion and loading: the refusals of
// the checks (each with its text and the list left as it was), the owners
// made of the rows, their unique codes, balances and pledges, the
// depository's file, and the staging table left empty.
#include "DirectoryExchangeSupport.h"

#include "TempDir.h"

#include "core/MsgDialogs.h"
#include "core/dbf/HalcUtil.h"
#include "core/text/Bcd.h"
#include "directories/requisites/import/ImportDbfToZelt.h"
#include "ownerlists/dbfimport/ImportBinding.h"
#include "ownerlists/dbfimport/ImportConvert.h"
#include "ownerlists/dbfimport/ImportLoad.h"
#include "ownerlists/dbfimport/ImportSource.h"

#include <QDir>

namespace {

// Has to stay the day that OpenOrder writes into record_date. Rows take it as their default
// fixDate, and a file with another date is refused, so changing one without the other would break
// the tests that expect a load.
const QDate kImportRecordDate(2026, 3, 10);
// Serves both as the default firm of a row and as the depositor handed to the loader in Import, so
// a row passes the depositor check unless a test overrides its firm.
const QString kImportDepositor = QStringLiteral("DEP000000001");

// One row of the back office's file.
struct TImportFileRow
{
    QString owner;
    QString name;
    QString security;
    // Text rather than a number, because the QUANTITY column that WriteFile makes is a character
    // one. That lets a test write a quantity such as "12x" and see it refused.
    QString quantity = QStringLiteral("10");
    QString pledge;
    QString secClass;
    QString regNum;
    QString firm = kImportDepositor;
    QDate fixDate = kImportRecordDate;
    QString currency;
};

// A test opens an order with OpenOrder, writes a file, runs Import on it and then reads the list
// back as text through Holders and Rests. Import works on m_order, so OpenOrder has to come first.
class DbfOwnerListImport : public DirectoryExchangeTest
{
protected:
    void SetUp() override
    {
        DirectoryExchangeTest::SetUp();
        // The base set-up may skip or fail the test. In that case m_scoped stays null, and the
        // reset in TearDown does nothing.
        if (IsSkipped() || HasFatalFailure())
            return;
        m_scoped = std::make_unique<ScopedMessageService>(Messages);
    }

    void TearDown() override
    {
        // The scope ends before the base class tears down, while Messages, which it refers to, is
        // still alive.
        m_scoped.reset();
        DirectoryExchangeTest::TearDown();
    }

    // An order 62 of the record date opened as an owner list.
    TDBOrder62& OpenOrder(const QString& currency = QString())
    {
        m_docId = AddOrder62(currency);
        // Written before the order object is constructed from the document id, so the date is
        // already in the row when the list is opened.
        Exec(QStringLiteral("update ol_order62 set record_date = '2026-03-10' where doc_id = %1").arg(m_docId));
        // Replaces the order of an earlier call, so a reference returned before is dangling once
        // OpenOrder runs again. Tests that need the order after the call may go through m_order as
        // well.
        m_order = std::make_unique<TDBOrder62>(m_docId);
        return *m_order;
    }

    QString WriteFile(const std::vector<TImportFileRow>& rows)
    {
        TDbfCreate create;
        // Each definition reads name, type, width and decimals. The order of the columns is the
        // order in which the values are pushed below, so a new column has to be added in both
        // places at the same position.
        create.CreateFields() = {QStringLiteral("OWNERID;C;12;0"),  QStringLiteral("NAME;C;60;0"),
                                 QStringLiteral("SECURITYID;C;15;0"), QStringLiteral("QUANTITY;C;20;0"),
                                 QStringLiteral("PLEDGE;C;10;0"),   QStringLiteral("SEC_CLASS;C;4;0"),
                                 QStringLiteral("REG_NUM;C;20;0"),  QStringLiteral("FIRMID;C;12;0"),
                                 QStringLiteral("FIXDATE;D;8;0"),   QStringLiteral("CURRENCY_C;C;3;0")};
        std::vector<QVector<QVariant>> values;
        for (const TImportFileRow& r : rows)
            values.push_back({r.owner, r.name, r.security, r.quantity, r.pledge, r.secClass, r.regNum, r.firm,
                              r.fixDate, r.currency});
        // The counter gives each file of a test its own name, owners1.dbf, owners2.dbf and so on,
        // which lets one test import several files in turn.
        const QString path = m_dir.file(QStringLiteral("owners%1.dbf").arg(++m_files));
        create.CreateTable(path, false, values);
        return path;
    }

    // The file bound by name (or as the depository's file), converted and
    // loaded into the open list; whether it was loaded.
    bool Import(const QString& path, const TImportOptions& options = {}, bool dpo = false,
                const QString& currency = QString())
    {
        QString error;
        // A file that cannot be opened returns false, just as a refused one does. The expectation
        // on the source keeps a test that awaits a refusal from passing for that reason.
        const std::unique_ptr<TDbfTable> source = OpenImportSource(path, icpDefault, error);
        EXPECT_TRUE(source) << error.toStdString();
        if (!source)
            return false;
        // Kept in the fixture rather than in a local, so that a test can still look at the
        // converted rows after the import has returned. The next import replaces it.
        m_staging = CreateStagingDataSet();
        TImportBinding binding;
        binding.SetTargets(ImportColumnsOf(*m_staging, {QStringLiteral("ol_tempdbf_id")}));
        binding.SetSources(ImportColumnsOf(*source));
        binding.SetCompareField(&FindCompareField);
        binding.SetDbfFromDpo(dpo);
        // Targets, sources, the comparison and the depository flag are set before this call
        // because the binding is worked out from them. The mapping read afterwards is its result.
        binding.BindByName(!dpo);
        TImportConversion conversion;
        conversion.mapping = binding.FieldMapping();
        // The same flag goes to the binding, the conversion and the loader. They have to agree, or
        // a file bound by the depository's names would be converted or loaded as a client's one.
        conversion.dbfFromDpo = dpo;
        conversion.countryA3 = &CountryA3Of;
        // Fills the staging set from the source. It has to run before the loader below, which gets
        // its rows from that set and not from the file.
        conversion.Run(*source, *m_staging);
        TImportDbfToZelt importer;
        // The kind of requisites comes from the open order, so a test chooses between ruble and
        // currency requisites by the currency it passes to OpenOrder.
        importer.SetBankPropType(m_order->BankPropType());
        importer.SetTranzitType(QString());
        importer.SetSubstitutePayName(options.substitutePayName);
        // The loader changes the open order in memory, which is why Holders and Rests see the
        // result at once, while the tests of saved rows call UpdateChange first.
        TOwnerListDbfImport import(m_order.get(), *m_staging, importer);
        import.SetContragC(kImportDepositor);
        import.SetDbfFromDpo(dpo);
        import.SetOptions(options);
        import.SetOrderCurrencyCode(currency);
        return import.Run();
    }

    // "code name: security=quantity[/pledged] ..." of every shareholder, by code.
    QString Holders()
    {
        // Three cursors are walked in nested loops: shareholders, their balances by
        // ol_shareholder_id, and the blocked quantities by ol_sec_balance_id. A shareholder
        // without balances still appears, with nothing after the colon.
        QStringList holders;
        TDataSetClone& all = m_order->tblClone(o62Shareholders);
        TDataSetClone& balances = m_order->tblClone(o62SecBalances);
        TDataSetClone& blocked = m_order->tblClone(o62Blocked);
        for (all.First(); !all.Eof(); all.Next()) {
            const int id = all.FieldByName(QStringLiteral("ol_shareholder_id")).AsInteger();
            QStringList held;
            for (balances.First(); !balances.Eof(); balances.Next()) {
                if (balances.FieldByName(QStringLiteral("ol_shareholder_id")).AsInteger() != id)
                    continue;
                // An empty quantity is shown as 0 without being parsed, so "SEC2=0" in an expected
                // text stands for an empty quantity as well as for a zero one. Other quantities
                // pass through TBcd, so that the number is compared and not the way it is stored.
                const QString quantity = balances.FieldByName(QStringLiteral("total_quantity")).AsString().trimmed();
                QString text = balances.FieldByName(QStringLiteral("proprietary_security_code")).AsString().trimmed() +
                               QLatin1Char('=') + (quantity.isEmpty() ? QStringLiteral("0") : TBcd::parse(quantity).toString());
                const int balanceId = balances.FieldByName(QStringLiteral("ol_sec_balance_id")).AsInteger();
                // The blocked quantity is added after a slash as it is stored, so a balance of 4
                // that is pledged in full reads "SEC1=4/4".
                for (blocked.First(); !blocked.Eof(); blocked.Next())
                    if (blocked.FieldByName(QStringLiteral("ol_sec_balance_id")).AsInteger() == balanceId)
                        text += QLatin1Char('/') + blocked.FieldByName(QStringLiteral("blocked_quantity")).AsString();
                held << text;
            }
            // Sorting makes the text independent of the order of rows: a file that names SEC2
            // before SEC1 still gives "SEC1=7 SEC2=5".
            held.sort();
            holders << all.FieldByName(QStringLiteral("sh_dtl_code")).AsString().trimmed() + QLatin1Char(' ') +
                           all.FieldByName(QStringLiteral("name")).AsString().trimmed() + QStringLiteral(": ") +
                           held.join(QLatin1Char(' '));
        }
        // Whole entries are sorted, code first, and by character value. A space comes before an
        // underscore, so "A1 ..." precedes "A1_5 ...", and "A_X" comes after "ABCDEFGHIJK".
        holders.sort();
        return holders.join(QStringLiteral("; "));
    }

    QString Rests()
    {
        // An entry is code/registration number/class/category with empty parts kept. "SEC1///" is
        // a security known by its code alone, "/1-02/SHAR/PREF" one without a code.
        QStringList rests;
        TDataSetClone& all = m_order->tblClone(o62OrderRest);
        for (all.First(); !all.Eof(); all.Next())
            rests << all.FieldByName(QStringLiteral("security_code")).AsString().trimmed() + QLatin1Char('/') +
                         all.FieldByName(QStringLiteral("state_regi")).AsString().trimmed() + QLatin1Char('/') +
                         all.FieldByName(QStringLiteral("sec_class")).AsString().trimmed() + QLatin1Char('/') +
                         all.FieldByName(QStringLiteral("sec_cat")).AsString().trimmed();
        rests.sort();
        return rests.join(QStringLiteral(", "));
    }

    RecordingMessageService Messages;
    std::unique_ptr<TDBOrder62> m_order;
    std::unique_ptr<TKVBClientDataSet> m_staging;
    int m_docId = 0;

private:
    TempDir m_dir;
    int m_files = 0;
    // Declared after Messages, so it is destroyed first even if TearDown has not reset it.
    std::unique_ptr<ScopedMessageService> m_scoped;
};

// Fills just the columns that differ between owners. The rest keep defaults that agree with the
// order, so such a row passes the date and depositor checks as it is.
TImportFileRow ImportFileRow(const char* owner, const char* name, const char* security, const char* quantity = "10")
{
    TImportFileRow row;
    row.owner = QString::fromUtf8(owner);
    row.name = QString::fromUtf8(name);
    row.security = QString::fromUtf8(security);
    row.quantity = QString::fromUtf8(quantity);
    return row;
}

// Each case breaks one check and is run against a new order. The import has to return false, give
// exactly one text, and leave shareholders, securities and the staging table as they were.
TEST_F(DbfOwnerListImport, ABadFileIsRefusedWithItsTextAndTheListStaysAsItWas)
{
    // The first of March against the order's tenth. The expected text names the date of the file,
    // not the date of the order.
    const auto otherDate = [] {
        TImportFileRow row = ImportFileRow("A1", "Иванов", "SEC1");
        row.fixDate = QDate(2026, 3, 1);
        return row;
    };
    const auto otherFirm = [] {
        TImportFileRow row = ImportFileRow("A1", "Иванов", "SEC1");
        row.firm = QStringLiteral("DEP000000002");
        return row;
    };
    // The security code may be left empty here, and then the row is identified by its class and
    // registration number, which is what the cases on those fields need.
    const auto withClass = [](const char* security, const char* secClass, const char* regNum) {
        TImportFileRow row = ImportFileRow("A2", "Петров", security);
        row.secClass = QString::fromUtf8(secClass);
        row.regNum = QString::fromUtf8(regNum);
        return row;
    };
    const struct
    {
        const char* name;
        std::vector<TImportFileRow> rows;
        // Whether SEC1 is put into the order's securities beforehand. With it the file is matched
        // against a given list. Without it the securities would come from the file, and the row
        // gets as far as the checks of its own class and number.
        bool withRests;
        // Used twice, for the order that is opened and for the code given to the loader. With
        // "USD" the row fails because its own currency is empty, which the text shows as <Пусто>.
        const char* currency;
        QString text;
    } cases[] = {
        {"record date", {otherDate()}, true, "",
         QStringLiteral("Дата фиксации в файле 1 марта 2026 г. не совпадает с указанной в распоряжении")},
        {"depositor", {otherFirm()}, true, "",
         QStringLiteral("Код депонента в импортируемом файле отличен от указанного в поручении")},
        {"empty owner", {ImportFileRow("A1", "Иванов", "SEC1"), ImportFileRow("", "Никто", "SEC1")}, true, "",
         QStringLiteral("Пустое значение кода клиента, импорт не возможен.")},
        {"currency", {ImportFileRow("A1", "Иванов", "SEC1")}, true, "USD",
         QStringLiteral("Импорт невозможен, т.к. валюта банковских реквизитов владельца (<Пусто>, ownerid = A1) не "
                        "соответствует валюте КД (USD)")},
        {"unknown security", {ImportFileRow("A1", "Иванов", "SEC9")}, true, "",
         QStringLiteral("Перечень ценных бумаг не совпадает с указанным в распоряжении.")},
        {"unknown number", {withClass("", "SHAR", "1-01")}, true, "",
         QStringLiteral("Перечень ценных бумаг не совпадает с указанным в распоряжении. (Поля dbf-файла: REG_NUM, "
                        "SEC_CLASS, SEC_CAT)")},
        {"bad class", {ImportFileRow("A1", "Иванов", "SEC1"), withClass("", "STCK", "1-01")}, false, "",
         QStringLiteral("Для цб 1-01 вид STCK не соответствует допустимым значениям (SHAR, BOND, MFUN, RDRP)")},
        {"no code nor number", {ImportFileRow("A1", "Иванов", "SEC1"), withClass("", "SHAR", "")}, false, "",
         QStringLiteral("Поля Вид цб (sec_class), Рег.номер цб (reg_num) обязательны для заполнения")},
        {"bad quantity", {ImportFileRow("A1", "Иванов", "SEC1", "12x")}, true, "",
         QStringLiteral("Количество ценных бумаг «12x» владельца A1 не является числом")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TDBOrder62& order = OpenOrder(QString::fromUtf8(c.currency));
        // The security added has no registration number, so a row that gives only SHAR and 1-01
        // does not match it although the class is the same.
        if (c.withRests)
            order.AddRestFromDBF(QStringLiteral("SEC1"), QString(), QDate(), QStringLiteral("SHAR"), QStringLiteral("ORDN"));
        // Taken after the security was added, so the comparison below covers both kinds of case:
        // the one security stays, or the list stays empty.
        const QString rests = Rests();
        // The recorder is shared by the cases. Only the texts added after this point belong to the
        // current one, and comparing them with a one-element list also rules out a second message.
        const int before = int(Messages.Texts().size());
        EXPECT_FALSE(Import(WriteFile(c.rows), {}, false, QString::fromUtf8(c.currency)));
        EXPECT_EQ(Messages.Texts().mid(before), QStringList{c.text});
        // In the cases of two rows the first one is good. An empty result shows that a bad second
        // row keeps the good one out too.
        EXPECT_EQ(Holders(), QString());
        EXPECT_EQ(Rests(), rests);
        EXPECT_EQ(Count(QStringLiteral("ol_tempdbf")), 0);
    }
}

// Owner rows are told apart by code and name together. The two rows of A1 with one name become one
// shareholder with two balances, while another name under the same code becomes a second
// shareholder with a new code.
TEST_F(DbfOwnerListImport, RowsOfOneOwnerMakeOneShareholderAndOwnersOfOneCodeGetUniqueOnes)
{
    TDBOrder62& order = OpenOrder();
    // The directory of owners holds codes made of A1 and of X already; a
    // code like A1 but for its underscore is no code made of A1.
    AddDirOwner(QStringLiteral("A1_4"), QStringLiteral("01"), QString());
    // Were this code counted as made of A1, the next number would be 10. The expected A1_5 follows
    // from A1_4 alone.
    AddDirOwner(QStringLiteral("AX1_9"), QStringLiteral("01"), QString());
    AddDirOwner(QStringLiteral("X_2"), QStringLiteral("01"), QString());
    // Besides equal codes the rows carry an underscore inside a code and an apostrophe inside a
    // name, characters with a meaning of their own in SQL.
    ASSERT_TRUE(Import(WriteFile({ImportFileRow("A1", "Иванов", "SEC2", "5"), ImportFileRow("A1", "Иванов", "SEC1", "7"),
                                  ImportFileRow("A1", "Петров", "SEC1", "3"), ImportFileRow("ABCDEFGHIJK", "Первый", "SEC1"),
                                  ImportFileRow("ABCDEFGHIJK", "Второй", "SEC1"), ImportFileRow("A_X", "O'Brien", "SEC1"),
                                  ImportFileRow("A_X", "Другой", "SEC1")})))
        << Messages.Texts().join(QLatin1Char('/')).toStdString();
    // Petrov's code continues the directory's numbering, 4 to 5. A_X has no numbered codes yet and
    // starts at A_X_1. The eleven characters of ABCDEFGHIJK leave room for one more within twelve,
    // so its digit comes without an underscore. Each owner also has a balance for the security he
    // does not name, with nothing on it.
    EXPECT_EQ(Holders(), QStringLiteral("A1 Иванов: SEC1=7 SEC2=5; A1_5 Петров: SEC1=3 SEC2=0; "
                                        "ABCDEFGHIJK Первый: SEC1=10 SEC2=0; ABCDEFGHIJK1 Второй: SEC1=10 SEC2=0; "
                                        "A_X O'Brien: SEC1=10 SEC2=0; A_X_1 Другой: SEC1=10 SEC2=0"));
    // The rests of an empty list come from the file.
    EXPECT_EQ(Rests(), QStringLiteral("SEC1///, SEC2///"));
    EXPECT_EQ(Count(QStringLiteral("ol_tempdbf")), 0);
    // The list saves as it stands.
    order.UpdateChange();
    // All six codes of the list begin with A. The condition names no document, so the number holds
    // as long as no other list in the table has such codes.
    EXPECT_EQ(Count(QStringLiteral("ol_shareholders where sh_dtl_code like 'A%'")), 6);
}

// The second owner takes the last one-digit number and the third has to change to another stem, so
// the directory is given numbered codes for both stems.
TEST_F(DbfOwnerListImport, ACodeThatCannotGrowAnotherDigitIsMadeFromX)
{
    OpenOrder();
    // The number after the highest one is taken, so 8 here leaves 9 for the second owner and 10
    // for the third.
    AddDirOwner(QStringLiteral("ABCDEFGHIJK_8"), QStringLiteral("01"), QString());
    AddDirOwner(QStringLiteral("X_2"), QStringLiteral("01"), QString());
    ASSERT_TRUE(Import(WriteFile({ImportFileRow("ABCDEFGHIJK", "Первый", "SEC1"), ImportFileRow("ABCDEFGHIJK", "Второй", "SEC1"),
                                  ImportFileRow("ABCDEFGHIJK", "Третий", "SEC1")})))
        << Messages.Texts().join(QLatin1Char('/')).toStdString();
    // ABCDEFGHIJK9 is twelve characters long. With 10 the code would have thirteen, so the third
    // owner is numbered from X instead, where X_2 in the directory leads to X_3.
    EXPECT_EQ(Holders(), QStringLiteral("ABCDEFGHIJK Первый: SEC1=10; ABCDEFGHIJK9 Второй: SEC1=10; X_3 Третий: SEC1=10"));
}

TEST_F(DbfOwnerListImport, OnlyAPledgeOfDaInAnyCaseIsBlocked)
{
    OpenOrder();
    TImportFileRow pledged = ImportFileRow("P1", "Залог", "SEC1", "4");
    pledged.pledge = QStringLiteral("ДА");
    TImportFileRow notPledged = ImportFileRow("P2", "Без залога", "SEC1", "6");
    // A filled field is not enough to block the quantity: this owner's balance is expected without
    // a blocked part.
    notPledged.pledge = QStringLiteral("yes");
    ASSERT_TRUE(Import(WriteFile({pledged, notPledged})));
    EXPECT_EQ(Holders(), QStringLiteral("P1 Залог: SEC1=4/4; P2 Без залога: SEC1=6"));
    TDataSetClone& types = m_order->tblClone(o62BlockType);
    // Two owners but one pledge, so there is a single block type row, with the code OTHR.
    ASSERT_EQ(types.RecordCount(), 1);
    types.First();
    EXPECT_EQ(types.FieldByName(QStringLiteral("block_type_code")).AsString(), QStringLiteral("OTHR"));
}

// One order goes through three imports in turn: refused by the user, replacing the list, and
// adding to it. Each step starts from the list that the one before has left.
TEST_F(DbfOwnerListImport, AFullReplacementIsAskedAndNoChangesNothing)
{
    TDBOrder62& order = OpenOrder();
    // The order gets a security, then a register list, then a shareholder, so that it already
    // holds a list of owners when the first file arrives.
    order.AddRestFromDBF(QStringLiteral("SEC1"), QString(), QDate(), QString(), QString());
    order.AddRegisterList(rlcAdd);
    order.AddShareholder(scAdd);
    order.tblShareholders().Edit();
    order.tblShareholders().FieldByName(QStringLiteral("sh_dtl_code")).SetValue(QStringLiteral("OLD"));
    order.tblShareholders().Post();
    // Kept as text and compared after the refusal, so the check does not depend on what balances
    // AddShareholder makes.
    const QString before = Holders();
    // The question is asked inside Import, so the answer has to be set before the call.
    Messages.Answer(IDNO);
    EXPECT_FALSE(Import(WriteFile({ImportFileRow("N1", "Новый", "SEC1")})));
    EXPECT_EQ(Messages.Texts().last(), QStringLiteral("Документ уже содержит список владельцев ценных бумаг. "
                                                      "Продолжение приведет к удалению старого списка. Продолжать?"));
    EXPECT_EQ(Holders(), before);
    Messages.Answer(IDYES);
    // The old shareholder is gone after this import: N1 alone remains, and OLD does not come back
    // with the adding import below either.
    EXPECT_TRUE(Import(WriteFile({ImportFileRow("N1", "Новый", "SEC1")})));
    EXPECT_EQ(Holders(), QStringLiteral("N1 Новый: SEC1=10"));
    TImportOptions adding;
    // With this option the new owner joins the list and N1 stays, where the default options above
    // ask for a full replacement.
    adding.listImportType = AddToExistList;
    EXPECT_TRUE(Import(WriteFile({ImportFileRow("N2", "Ещё", "SEC1")}), adding));
    EXPECT_EQ(Holders(), QStringLiteral("N1 Новый: SEC1=10; N2 Ещё: SEC1=10"));
}

// An owner found in a list registered earlier for the same corporate action turns into a pair in
// the change list, his old record marked DEL and the new one ADD. An owner not found there goes
// into the ADD list.
TEST_F(DbfOwnerListImport, InAChangeOrderAnOwnerRegisteredBeforeIsReplaced)
{
    const int corpAction = AddCorpAction(QStringLiteral("REF-154"));
    // An advice without format rules.
    Exec(QStringLiteral("insert into ol_advice (doc_id, corp_action_id, report_id) values (%1, %2, 1)")
             .arg(AddDocument(QStringLiteral("OLADVICE")))
             .arg(corpAction));
    // The list registered earlier, holding R1 alone. That is what makes R1 a replacement and N1 an
    // addition.
    const int registered = AddList(CorpActionDoc(corpAction));
    AddShareholder(registered, QStringLiteral("R1"));
    TDBOrder62& order = OpenOrder();
    // Both the corporate action and the destination are set before the import, since together they
    // tell the loader that this is a change and which registered lists to look in.
    order.SetCorpActionId(corpAction);
    order.SetDestination(o62dChange);
    ASSERT_TRUE(Import(WriteFile({ImportFileRow("R1", "Новое имя", "SEC1"), ImportFileRow("N1", "Новый", "SEC1", "4")})))
        << Messages.Texts().join(QLatin1Char('/')).toStdString();
    // An entry is the category of the register list, the category of the shareholder, his code and
    // his name. The first part comes from the list row found by ol_register_id.
    QStringList lists;
    TDataSetClone& all = order.tblClone(o62Shareholders);
    TDataSetClone& registerLists = order.tblClone(o62RegisterList);
    for (all.First(); !all.Eof(); all.Next()) {
        ASSERT_TRUE(registerLists.Locate(QStringLiteral("ol_register_id"), all.FieldByName(QStringLiteral("ol_register_id")).Value()));
        lists << registerLists.FieldByName(QStringLiteral("register_list_category")).AsString() + QLatin1Char('/') +
                     all.FieldByName(QStringLiteral("shareholder_category")).AsString() + QLatin1Char('/') +
                     all.FieldByName(QStringLiteral("sh_dtl_code")).AsString().trimmed() + QLatin1Char('/') +
                     all.FieldByName(QStringLiteral("name")).AsString().trimmed();
    }
    lists.sort();
    EXPECT_EQ(lists, (QStringList{QStringLiteral("ADD/ADD/N1/Новый"), QStringLiteral("CHN/ADD/R1/Новое имя"),
                                  QStringLiteral("CHN/DEL/R1/Держатель")}));
    // The record marked DEL has no balances, hence the empty part after its colon. The quantity is
    // with the new record.
    EXPECT_EQ(Holders(), QStringLiteral("N1 Новый: SEC1=4; R1 Держатель: ; R1 Новое имя: SEC1=10"));
}

// One row fills several tables of the order: the shareholder, his registration document and his
// phone. The phone is then followed into the database.
TEST_F(DbfOwnerListImport, ANewOwnerTakesHisQuestionnaireDocumentPhoneAndRequisitesFromHisRow)
{
    OpenOrder();
    TDbfCreate create;
    create.CreateFields() = {QStringLiteral("OWNERID;C;12;0"), QStringLiteral("NAME;C;60;0"),
                             QStringLiteral("TYPE;C;1;0"),     QStringLiteral("SECURITYID;C;15;0"),
                             QStringLiteral("QUANTITY;N;10;0"), QStringLiteral("FIRMID;C;12;0"),
                             QStringLiteral("FIXDATE;D;8;0"),  QStringLiteral("DOCUM;C;2;0"),
                             QStringLiteral("OGRNDOC;C;1;0"),  QStringLiteral("NNDOC;C;20;0"),
                             QStringLiteral("WHERE1;D;8;0"),   QStringLiteral("PHONE;C;20;0"),
                             QStringLiteral("BANK_NAME;C;60;0"), QStringLiteral("OPER_NAME;C;60;0")};
    // The document id makes the name differ between orders. The file lies outside the fixture's
    // own directory, so the test removes it itself.
    const QString path = QDir(QDir::tempPath()).filePath(QStringLiteral("firm%1.dbf").arg(m_docId));
    create.CreateTable(path, false,
                       {{QStringLiteral("f1"), QStringLiteral("ООО \"Фирма\""), QStringLiteral("2"), QStringLiteral("SEC1"), 3,
                         kImportDepositor, kImportRecordDate, QStringLiteral("6"), QStringLiteral("Y"),
                         QStringLiteral("1027700000001"), QDate(2003, 1, 15), QStringLiteral("123-45-67"),
                         QStringLiteral("Банк"), QStringLiteral("Отделение 5")}});
    TImportOptions options;
    // With this option the payee's name is put together from the owner's name and the operating
    // office, which gives ООО "Фирма", Отделение 5 below.
    options.substitutePayName = true;
    const bool loaded = Import(path, options);
    // Removed before the assertion, which leaves the test on failure and would otherwise leave the
    // file behind.
    QFile::remove(path);
    ASSERT_TRUE(loaded) << Messages.Texts().join(QLatin1Char('/')).toStdString();
    TKVBADOClientDataSet& holders = m_order->tblShareholders();
    ASSERT_EQ(holders.RecordCount(), 1);
    holders.First();
    QStringList seen;
    for (const char* field : {"sh_dtl_code", "individual_or_entity", "account_code", "bank_name", "pay_name"})
        seen << holders.FieldByName(QLatin1String(field)).AsString().trimmed();
    // The code is put in upper case, f1 to F1, and the account code is made from it by adding _01.
    // TYPE 2 makes the owner a legal entity, LEGL.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("F1"), QStringLiteral("LEGL"), QStringLiteral("F1_01"),
                                 QStringLiteral("Банк"), QStringLiteral("ООО \"Фирма\", Отделение 5")}));
    TKVBADOClientDataSet& documents = m_order->tbl(o62PersonRegDocs);
    ASSERT_EQ(documents.RecordCount(), 1);
    EXPECT_EQ(documents.FieldByName(QStringLiteral("doc_type")).AsString(), QStringLiteral("OGRN"));
    EXPECT_EQ(documents.FieldByName(QStringLiteral("doc_num")).AsString(), QStringLiteral("1027700000001"));
    TKVBADOClientDataSet& phones = m_order->tbl(o62Phones);
    ASSERT_EQ(phones.RecordCount(), 1);
    EXPECT_EQ(phones.FieldByName(QStringLiteral("phone_num")).AsString(), QStringLiteral("123-45-67"));
    m_order->UpdateChange();
    EXPECT_EQ(Count(QStringLiteral("phones where phone_num = '123-45-67' and person_type = 'O2'")), 1);
}

// Two owners of a USD list differ in their beneficiary. The first gets a row of currency
// requisites; the second names the depository there, so he gets the payment_from_nominee mark and
// no row.
TEST_F(DbfOwnerListImport, CurrencyRequisitesBecomeABankRowOfTheShareholderUnlessTheDepositoryIsPaid)
{
    OpenOrder(QStringLiteral("USD"));
    // Import hands this kind to the importer, so with another one the rest of the test would say
    // nothing about currency requisites.
    ASSERT_EQ(m_order->BankPropType(), bptCurrency);
    TDbfCreate create;
    // BANK_ACC is filled for the first owner on purpose: pay_account_code is still expected to be
    // empty.
    create.CreateFields() = {QStringLiteral("OWNERID;C;12;0"),   QStringLiteral("NAME;C;60;0"),
                             QStringLiteral("SECURITYID;C;15;0"), QStringLiteral("QUANTITY;N;10;0"),
                             QStringLiteral("FIRMID;C;12;0"),    QStringLiteral("FIXDATE;D;8;0"),
                             QStringLiteral("CURRENCY_C;C;3;0"), QStringLiteral("OW_ACC;C;34;0"),
                             QStringLiteral("OW_SWIFT;C;11;0"),  QStringLiteral("BANK_ACC_C;C;34;0"),
                             QStringLiteral("ADD_INFO;C;60;0"),  QStringLiteral("BENEFIC;C;60;0"),
                             QStringLiteral("BANK_ACC;C;20;0")};
    const QString path = QDir(QDir::tempPath()).filePath(QStringLiteral("usd%1.dbf").arg(m_docId));
    create.CreateTable(path, false,
                       {{QStringLiteral("C1"), QStringLiteral("Smith"), QStringLiteral("SEC1"), 5, kImportDepositor,
                         kImportRecordDate, QStringLiteral("USD"), QStringLiteral("US0001"), QStringLiteral("CHASUS33"),
                         QStringLiteral("US0002"), QStringLiteral("for Smith"), QStringLiteral("John Smith"),
                         QStringLiteral("40817810")},
                        {QStringLiteral("C2"), QStringLiteral("Brown"), QStringLiteral("SEC1"), 6, kImportDepositor,
                         kImportRecordDate, QStringLiteral("USD"), QStringLiteral("US0003"), QString(), QString(),
                         QString(), QStringLiteral("ЗАО \"КВБ\""), QString()}});
    const bool loaded = Import(path, {}, false, QStringLiteral("USD"));
    QFile::remove(path);
    ASSERT_TRUE(loaded) << Messages.Texts().join(QLatin1Char('/')).toStdString();
    QStringList holders;
    TDataSetClone& all = m_order->tblClone(o62Shareholders);
    for (all.First(); !all.Eof(); all.Next())
        holders << all.FieldByName(QStringLiteral("sh_dtl_code")).AsString().trimmed() + QLatin1Char(':') +
                       all.FieldByName(QStringLiteral("payment_from_nominee")).AsString() + QLatin1Char(':') +
                       all.FieldByName(QStringLiteral("pay_account_code")).AsString();
    holders.sort();
    // Currency requisites never fill the ruble ones of the shareholder row.
    EXPECT_EQ(holders, (QStringList{QStringLiteral("C1:N:"), QStringLiteral("C2:Y:")}));
    QStringList rows;
    TDataSetClone& props = m_order->tblClone(o62BankProps);
    for (props.First(); !props.Eof(); props.Next()) {
        QStringList row;
        for (const char* field : {"person_type", "prop_curr", "currency_c", "ow_acc", "ow_swift", "bank_acc_c", "bp_add_info"})
            row << props.FieldByName(QLatin1String(field)).AsString().trimmed();
        rows << row.join(QLatin1Char('|'));
    }
    // A single row is expected although both owners give an account, so US0003 of the second one
    // must not turn up here.
    EXPECT_EQ(rows, QStringList{QStringLiteral("O2|C|USD|US0001|CHASUS33|US0002|for Smith")});
    m_order->UpdateChange();
    EXPECT_EQ(Count(QStringLiteral("bank_props where person_type = 'O2' and prop_curr = 'C' and currency_c = 'USD' and "
                                   "ow_acc = 'US0001'")),
              1);
}

// The file has the depository's own column names, such as OWNER_ID, QTY and REGNUM, and no
// depositor column. It loads only if the flag reaches the binding, the conversion and the loader.
TEST_F(DbfOwnerListImport, TheDepositorysFileBindsThroughItsNamesAndRecodesClassesAndCountries)
{
    OpenOrder();
    // The conversion looks for the three-letter code of ZZ. The insert leaves an existing row
    // alone, so the test can run again on the same database.
    Exec(QStringLiteral("insert into countries (country_code, country_code_a3, short_name) values ('ZZ', 'ZZZ', 'Z') "
                        "on conflict do nothing"));
    TDbfCreate create;
    create.CreateFields() = {QStringLiteral("OWNER_ID;C;20;0"), QStringLiteral("NAME;C;60;0"),
                             QStringLiteral("QTY;N;10;0"),      QStringLiteral("SEC_CLASS;C;12;0"),
                             QStringLiteral("SEC_CAT;C;4;0"),   QStringLiteral("REGNUM;C;20;0"),
                             QStringLiteral("DATE;D;8;0"),      QStringLiteral("COUNTRY;C;3;0")};
    const QString path = QDir(QDir::tempPath()).filePath(QStringLiteral("dpo%1.dbf").arg(m_docId));
    create.CreateTable(path, false,
                       {{QStringLiteral("D1"), QStringLiteral("Акционер"), 5, QStringLiteral("акция"), QStringLiteral("ап"),
                         QStringLiteral("1-02"), kImportRecordDate, QStringLiteral("ZZ")},
                        {QStringLiteral("D2"), QStringLiteral("Облигационер"), 8, QStringLiteral("облигация"),
                         QStringLiteral("ап"), QStringLiteral("4-01"), kImportRecordDate, QStringLiteral("Z'")}});
    const bool loaded = Import(path, {}, true);
    QFile::remove(path);
    ASSERT_TRUE(loaded) << Messages.Texts().join(QLatin1Char('/')).toStdString();
    // The share with "ап" becomes SHAR with the category PREF. The bond carries the same "ап" but
    // ends up with an empty category.
    EXPECT_EQ(Rests(), QStringLiteral("/1-02/SHAR/PREF, /4-01/BOND/"));
    m_staging->First();
    EXPECT_EQ(m_staging->FieldByName(QStringLiteral("PCOUNTRY")).AsString(), QStringLiteral("ZZZ"));
    m_staging->Next();
    // A country that is not found stays as it was in the file. Its apostrophe also shows that the
    // lookup copes with a quote in the value.
    EXPECT_EQ(m_staging->FieldByName(QStringLiteral("PCOUNTRY")).AsString(), QStringLiteral("Z'"));
    // Rests without codes: a new owner gets the zero balance of the first
    // one, and a balance of the other when his row names it.
    EXPECT_EQ(Holders(), QStringLiteral("D1 Акционер: =5; D2 Облигационер: =0 =8"));
}

} // namespace
