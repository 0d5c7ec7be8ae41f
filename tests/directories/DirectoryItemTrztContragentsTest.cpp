// The transit participant editor: the certificates column read and written,
// the editor over the directory's data (OK writes the row, its certificates
// and its lists; Cancel puts all back), its checks, and the certificate choice.
#include "directories/editors/DirectoryItemTrztContragents.h"
#include "directories/editors/DirectoryItemTrztContragentsRules.h"

#include "core/MsgDialogs.h"
#include "core/data/DataSet.h"
#include "core/data/KVBBatchQuery.h"
#include "core/settings/ParamStores.h"
#include "directories/editors/DBTranzitContragents.h"
#include "directories/editors/TranzitContragentsDirectory.h"
#include "directories/items/EditDoverParam.h"
#include "documents/ports/CryptoManager.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DateEdits.h"
#include "editing/checks/SyntaxChecker.h"

#include "../documents/CountersTestSupport.h"
#include "../testsupport/QStringPrinter.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// The reader has to accept the text with or without this line, and the writer puts it first. The
// text is already decoded when it is parsed, so the encoding named here must not lead to a second
// decoding of the Cyrillic names.
const QString kDeclaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\"?>");

TEST(TranzitCertsXml, ReadsTheStoredTextWithOrWithoutItsDeclaration)
{
    // Covers the forms a value can take: an escaped ampersand, plain quotes, an empty date as a
    // self-closed element and as an empty pair, and a certificate with no powers of attorney at
    // all.
    const QString body = QStringLiteral(
        "<certs><cert><name>CN=Первый, O=\"Банк\" &amp; Ко</name>"
        "<dover><dover_num>Д-1</dover_num><dover_date>01.02.2025</dover_date><dover_end_date/></dover>"
        "<dover><dover_num>Д-2</dover_num><dover_date></dover_date><dover_end_date>31.12.2026</dover_end_date></dover>"
        "</cert><cert><name>CN=Второй</name></cert></certs>");
    // The order of certificates and of their powers of attorney is part of the comparison, and
    // both forms of an empty date come out as an empty string.
    const QList<TTranzitCert> expected{
        {QStringLiteral("CN=Первый, O=\"Банк\" & Ко"),
         {{QStringLiteral("Д-1"), QStringLiteral("01.02.2025"), QString()},
          {QStringLiteral("Д-2"), QString(), QStringLiteral("31.12.2026")}}},
        {QStringLiteral("CN=Второй"), {}},
    };
    EXPECT_EQ(ReadTranzitCerts(kDeclaration + body), expected);
    EXPECT_EQ(ReadTranzitCerts(body), expected);
    // XML does not allow anything ahead of its declaration, so a strict parser would refuse this
    // leading line break; the reader has to get past it.
    EXPECT_EQ(ReadTranzitCerts(QStringLiteral("\r\n") + kDeclaration + QStringLiteral("\r\n") + body), expected);
    // What is written reads back the same.
    EXPECT_EQ(ReadTranzitCerts(TranzitCertsValue(expected).toString()), expected);
    EXPECT_TRUE(TranzitCertsValue(expected).toString().startsWith(kDeclaration));

    // In turn: no text, only blanks, a root without certificates, a foreign root that does contain
    // a certificate, and a document cut short. Each gives an empty list and no error, so a damaged
    // column opens as one without certificates.
    for (const char* none : {"", "   ", "<certs/>", "<other><cert><name>X</name></cert></other>", "<certs><cert>"})
        EXPECT_TRUE(ReadTranzitCerts(QString::fromUtf8(none)).isEmpty()) << none;
}

TEST(TranzitCertsXml, NoCertificatesAreStoredAsNullNotAsAnEmptyElement)
{
    const QVariant value = TranzitCertsValue({});
    EXPECT_TRUE(value.isNull());
    // A certificate without powers of attorney is still worth storing; only an empty list becomes
    // null.
    EXPECT_FALSE(TranzitCertsValue({{QStringLiteral("CN=A"), {}}}).isNull());
}

TEST(TranzitCertsXml, PowerOfAttorneyDatesAreDayMonthYearAndEmptyForNone)
{
    // Each pair is checked in both directions. An invalid QDate stands for no date and is written
    // as an empty string, which reads back as an invalid date.
    const struct
    {
        QDate date;
        const char* text;
    } cases[] = {{QDate(2025, 2, 1), "01.02.2025"}, {QDate(), ""}, {QDate(1999, 12, 31), "31.12.1999"}};
    for (const auto& c : cases) {
        EXPECT_EQ(DoverDateText(c.date), QString::fromLatin1(c.text));
        EXPECT_EQ(DoverDateOf(QString::fromLatin1(c.text)), c.date) << c.text;
    }
    // Only the day-first form is understood; an ISO date gives no date instead of a wrong one.
    EXPECT_EQ(DoverDateOf(QStringLiteral("2025-02-01")), QDate());
}

// The crypto facade as far as the certificate choice goes: it answers the
// names queued and notes what it was asked with.
class TChoosingCrypto : public ICryptoManager
{
public:
    // Fails by throwing, so the code under test has to cope with an exception and not just with a
    // false result.
    void Initialize(bool, bool) override
    {
        if (failInit)
            throw std::runtime_error("no provider");
    }
    // Follows the flag and not an earlier Initialize call, so a test can switch the library on and
    // off between two clicks.
    bool Initialized() override { return !failInit; }
    void SignFile(const QString&, bool) override {}
    QString CurrentSignID() override { return {}; }
    bool CheckMemSign(const QByteArray&, const QByteArray&, bool) override { return false; }
    QString GetFileHashStr(const QString&) override { return {}; }
    void CheckFileSign() override {}
    void EncryptFile() override {}
    void DecryptFile() override {}
    void AttachSignDialog() override {}
    void DetachSignDialog() override {}
    // The separator between names in a key list. Answers that hold several names must use the same
    // one, as the test for a new participant does.
    QString KeyListDelimeter() override { return QStringLiteral("\r\n"); }
    bool SelectKVBKeys(QString&) override { return false; }
    // The caption is noted before the answer is looked at, so a cancelled choice still counts as
    // having been asked. With no answer queued it returns false and leaves keyList untouched.
    bool SelectPersonKeys(const QString& title, QString& keyList) override
    {
        captions << title;
        shownWhileChoosing = ParamStore()->IndexOfName(QStringLiteral("CertificatesForShow")) >= 0 ||
                             shownWhileChoosing;
        if (answer.isEmpty())
            return false;
        keyList = answer;
        return true;
    }

    // Makes Initialize throw and Initialized return false together.
    bool failInit = false;
    // The names to return, parted by the key list delimiter; empty means that the user chose
    // nothing.
    QString answer;
    // One entry for each time a choice was asked for, so its size also tells that no question was
    // put.
    QStringList captions;
    bool shownWhileChoosing = false;
};

// Puts a crypto facade and a message recorder in place of the global ones for the length of a
// test. Rows are stored by SQL, edited through the directory or the form alone, and read back from
// the tables with Stored and Count, so a check there sees only what was really written.
class DirectoryItemTrztContragentsTest : public CountersDocumentsTest
{
protected:
    void SetUp() override
    {
        CountersDocumentsTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        StartCounters();
        // The setter returns the manager that was active before, which is kept for TearDown. The
        // same goes for the message service on the next line.
        m_cryptoBefore = SetCryptoManager(&crypto);
        m_messagesBefore = SetMessageService(&messages);
    }

    void TearDown() override
    {
        // The globals point at members of this fixture, so they have to be put back before the
        // fixture is destroyed.
        SetMessageService(m_messagesBefore);
        SetCryptoManager(m_cryptoBefore);
        CountersDocumentsTest::TearDown();
    }

    // A stored participant with one registration document, one account and
    // the certificates given.
    void AddStored(int id, const QString& code, const QString& certificates)
    {
        // The values are pasted between quotes as they are, so code and certificates must hold no
        // apostrophe. Empty certificates become SQL null. The code and the certificates are passed
        // in one arg call, which keeps a percent sign inside one from being taken for a
        // placeholder.
        Exec(QStringLiteral("insert into tranzit_contragents (tranzit_contragent_id, person_code, name, check_type_name, "
                            "check_type_doc, encrypted_type, person_type, exclude_group_send, certificates) values "
                            "(%1, '%2', 'Участник %2', '1', '2', 'CLS', 'LEGL', 'N', %3)")
                 .arg(id)
                 .arg(code, certificates.isEmpty() ? QStringLiteral("null") : QStringLiteral("'%1'").arg(certificates)));
        // The same number serves as the key of the document and of its owner. The document is tied
        // to the participant by person_id together with person_type DC, so later counts have to
        // ask for both.
        Exec(QStringLiteral("insert into person_reg_docs (person_reg_doc_id, person_id, person_type, doc_type, doc_num, "
                            "doc_date, org) values (%1, %1, 'DC', 'OGRN', 'N%1', '2020-01-01', 'ИФНС')")
                 .arg(id));
        // Here too one number is both the account's key and the participant's; the account code is
        // A followed by it, such as A990201.
        Exec(QStringLiteral("insert into tranzit_contragent_accounts (account_id, tranzit_contragent_id, account_code) "
                            "values (%1, %1, 'A%1')")
                 .arg(id));
    }

    // A null comes back as a marker text, which keeps it apart from a stored empty string. The
    // column name is placed into the SQL itself, so it must be a plain column name.
    QString Stored(int id, const char* column)
    {
        return Scalar(QStringLiteral("select coalesce(%1, '<null>') from tranzit_contragents where tranzit_contragent_id = %2")
                          .arg(QLatin1String(column))
                          .arg(id))
            .toString();
    }

    // The argument is all that follows the word from: the table name first, then its condition.
    int Count(const QString& where) { return Scalar(QStringLiteral("select count(*) from ") + where).toInt(); }

    // Calls Edit only from browse state, so a row already being inserted or edited is carried on
    // with. It does not post; the caller decides what becomes of the change.
    static void Set(TDataSet& row, const char* field, const QString& value)
    {
        if (row.State() == dsBrowse)
            row.Edit();
        row.FieldByName(QString::fromLatin1(field)).SetAsString(value);
    }

    TChoosingCrypto crypto;
    RecordingMessageService messages;

private:
    ICryptoManager* m_cryptoBefore = nullptr;
    IMessageService* m_messagesBefore = nullptr;
};

// The first certificate has one power of attorney with both dates and the second has none, so the
// tree tests have a child row to work with and a bare certificate to delete.
const QString kTwoCerts = QStringLiteral(
    "<certs><cert><name>CN=Old</name><dover><dover_num>1</dover_num><dover_date>01.01.2024</dover_date>"
    "<dover_end_date>31.12.2024</dover_end_date></dover></cert><cert><name>CN=Other</name></cert></certs>");

// The directory's own editor: a new participant filled in and confirmed is
// saved with its code (an apostrophe kept), its name's quotes normalised,
// the defaults of the editor and the certificate added.
TEST_F(DirectoryItemTrztContragentsTest, ANewParticipantIsSavedThroughTheDirectoryWithItsCertificate)
{
    // Two names are answered although one certificate is wanted; the last check shows that only
    // the first is taken.
    crypto.answer = QStringLiteral("CN=Новый, O=Банк\r\nCN=Second");
    TTranzitContragentsDir dir(db());
    bool seen = false;
    // AddItem does not return while the editor is open, so the work inside the editor is queued
    // beforehand. The zero timer fires once the editor runs its event loop.
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* editor = qobject_cast<TfrmDirectoryItemTrztContragents*>(w); editor && editor->isVisible()) {
                // Without this flag the test could pass with the block never run, because the
                // checks in here would simply be missed.
                seen = true;
                EXPECT_EQ(editor->windowTitle(), QStringLiteral("Параметры участника транзита"));
                TDataSet& row = dir.Data().tblTranzitContragents();
                // The code has an apostrophe and the name has angle quotes: the first must reach
                // the table unchanged, the second is to be replaced by plain quotes.
                Set(row, "person_code", QStringLiteral("ZT'7"));
                Set(row, "name", QStringLiteral("ООО «Транзит»"));
                // The participant is posted before the document is added, and the document then
                // takes its key from the posted row.
                row.Post();
                TKVBBatchQuery& docs = dir.Data().tblPersonRegDocs();
                docs.Append();
                docs.FieldByName(QStringLiteral("person_reg_doc_id")).SetAsInteger(990001);
                docs.FieldByName(QStringLiteral("tranzit_contragent_id"))
                    .SetValue(row.FieldByName(QStringLiteral("tranzit_contragent_id")).Value());
                docs.FieldByName(QStringLiteral("person_type")).SetAsString(QStringLiteral("DC"));
                docs.FieldByName(QStringLiteral("doc_type")).SetAsString(QStringLiteral("OGRN"));
                docs.FieldByName(QStringLiteral("doc_num")).SetAsString(QStringLiteral("1027700000000"));
                docs.FieldByName(QStringLiteral("doc_date")).SetValue(QDate(2020, 1, 1));
                docs.FieldByName(QStringLiteral("org")).SetAsString(QStringLiteral("ИФНС"));
                docs.Post();
                editor->btAddCertClick();
                // Ends the editor as OK does, which lets the AddItem call below return.
                editor->done(QDialog::Accepted);
            }
    });
    // Both asserts are needed: the first tells that the editor was accepted, the second that it
    // was this block that accepted it.
    ASSERT_TRUE(dir.AddItem());
    ASSERT_TRUE(seen);
    EXPECT_EQ(messages.Texts(), QStringList());
    // Turns each entry left in the checker's list into a failure of its own with its description,
    // so a refused field is named in the test output.
    for (int i = 0; i < OrderSyntaxChecker().ListError().Count(); ++i)
        ADD_FAILURE() << OrderSyntaxChecker().ListError().GetItem(i).Description.toStdString();
    EXPECT_EQ(crypto.captions, QStringList{sTrztCertificateCaption});
    // The parameter may exist only while certificates are being chosen; left behind, it would
    // reach later choices as well.
    EXPECT_EQ(ParamStore()->IndexOfName(QStringLiteral("CertificatesForShow")), -1);
    EXPECT_TRUE(dir.Modified());
    // The dataset still stands on the new participant, and its key is taken now to find the row in
    // the table after the write.
    const int id = dir.Data().tblTranzitContragents().FieldByName(QStringLiteral("tranzit_contragent_id")).AsInteger();
    // OK only changes the datasets; this call writes them to the database, so the Stored checks
    // have to follow it.
    ASSERT_TRUE(dir.UpdateChange());

    EXPECT_EQ(Stored(id, "person_code"), QStringLiteral("ZT'7"));
    EXPECT_EQ(Stored(id, "name"), QStringLiteral("ООО \"Транзит\""));
    // This test never sets the person type, the group sending flag or the encryption type, so the
    // values here are the editor's own defaults.
    EXPECT_EQ(Stored(id, "person_type"), QStringLiteral("LEGL"));
    EXPECT_EQ(Stored(id, "exclude_group_send"), QStringLiteral("N"));
    EXPECT_EQ(Stored(id, "encrypted_type"), QStringLiteral("SET"));
    const QList<TTranzitCert> expected{{QStringLiteral("CN=Новый, O=Банк"), {}}};
    EXPECT_EQ(ReadTranzitCerts(Stored(id, "certificates")), expected);
}

// Certificates and powers of attorney edited in the tree reach the stored
// column; deleting every certificate stores NULL.
TEST_F(DirectoryItemTrztContragentsTest, TheCertificateTreeIsWrittenBackAndEmptiedToNull)
{
    // Each pass stores a participant under its own key and code, so the second is not affected by
    // what the first wrote.
    for (const bool deleteAll : {false, true}) {
        SCOPED_TRACE(deleteAll);
        const int id = deleteAll ? 990102 : 990101;
        const QString code = deleteAll ? QStringLiteral("ZT8B") : QStringLiteral("ZT8");
        AddStored(id, code, kTwoCerts);
        // The function given to the directory takes the place of its usual editor. EditItem calls
        // it with the directory's data; it reports through changed whether anything was modified
        // and returns whether the editor was accepted. The form is never shown, so no timer is
        // needed.
        TTranzitContragentsDir dir(db(), [&](TDBTranzitContragents& data, bool& changed) {
            TfrmDirectoryItemTrztContragents form(data);
            form.SetDataSet(&data.tblTranzitContragents());
            QTreeWidget& tree = *form.tlCertificates;
            // Certificates are the top level of the tree and powers of attorney their children,
            // with the number, start date and end date in columns 0, 1 and 2.
            EXPECT_EQ(tree.topLevelItemCount(), 2);
            EXPECT_EQ(tree.topLevelItem(0)->text(0), QStringLiteral("CN=Old"));
            EXPECT_EQ(tree.topLevelItem(0)->child(0)->text(2), QStringLiteral("31.12.2024"));
            EXPECT_TRUE(tree.topLevelItem(0)->isExpanded());
            if (deleteAll) {
                // The top row is removed until none is left, so the index stays 0 while the rows
                // below move up.
                while (tree.topLevelItemCount() > 0) {
                    tree.setCurrentItem(tree.topLevelItem(0));
                    // Deleting asks first. The 6 queued here lets the deletion go ahead, and one
                    // answer is needed for each row.
                    messages.Answer(6);
                    form.btDeleteClick();
                }
            } else {
                // The child row's certificate takes the new power of attorney.
                form.AddDoverRow(tree.topLevelItem(0)->child(0)->parent(), QStringLiteral("2"), QDate(2025, 1, 1),
                                 QDate());
                // Row 1 is the certificate without powers of attorney. Removing it leaves CN=Old
                // with its old power and the new one, which is what the stored column is compared
                // with.
                tree.setCurrentItem(tree.topLevelItem(1));
                messages.Answer(6);
                form.btDeleteClick();
            }
            EXPECT_TRUE(form.CertChanged());
            form.done(QDialog::Accepted);
            // Set after done, since closing the form is what moves the tree's content into the
            // row.
            changed = form.Modified();
            return form.result() == QDialog::Accepted;
        });
        // EditItem works on the current row, so the dataset is first placed on the participant of
        // this pass.
        ASSERT_TRUE(dir.Data().tblTranzitContragents().Locate(QStringLiteral("person_code"), code));
        ASSERT_TRUE(dir.EditItem(0));
        EXPECT_TRUE(dir.Modified());
        ASSERT_TRUE(dir.UpdateChange());
        if (deleteAll) {
            EXPECT_EQ(Stored(id, "certificates"), QStringLiteral("<null>"));
        } else {
            // The new power of attorney comes after the existing one, and its missing end date is
            // stored as an empty text.
            const QList<TTranzitCert> expected{
                {QStringLiteral("CN=Old"),
                 {{QStringLiteral("1"), QStringLiteral("01.01.2024"), QStringLiteral("31.12.2024")},
                  {QStringLiteral("2"), QStringLiteral("01.01.2025"), QString()}}}};
            EXPECT_EQ(ReadTranzitCerts(Stored(id, "certificates")), expected);
        }
    }
    // The recorder lives through both passes: one deletion in the first and two in the second make
    // three questions.
    EXPECT_EQ(messages.Texts().count(QStringLiteral("Вы уверены, что хотите удалить строку?")), 3);
}

// Cancelling after an account, a document change and a certificate were
// added leaves the participant, its documents and accounts as they were.
TEST_F(DirectoryItemTrztContragentsTest, CancellingPutsTheParticipantBackWithItsListsAndCertificates)
{
    // Gives the participant exactly one account and one document, the numbers expected again after
    // the cancel.
    AddStored(990201, QStringLiteral("ZT9"), kTwoCerts);
    TTranzitContragentsDir dir(db(), [&](TDBTranzitContragents& data, bool& changed) {
        TfrmDirectoryItemTrztContragents form(data);
        form.SetDataSet(&data.tblTranzitContragents());
        TKVBBatchQuery& accounts = data.tblAccounts();
        // The changes differ in kind on purpose: a posted new account, a deleted document, a
        // certificate that so far exists only in the tree, and a name still being edited. Cancel
        // has to undo all four.
        accounts.Append();
        accounts.FieldByName(QStringLiteral("account_id")).SetAsInteger(990299);
        accounts.FieldByName(QStringLiteral("tranzit_contragent_id")).SetAsInteger(990201);
        accounts.FieldByName(QStringLiteral("account_code")).SetAsString(QStringLiteral("NEW"));
        accounts.Post();
        TKVBBatchQuery& docs = data.tblPersonRegDocs();
        docs.First();
        docs.Delete();
        form.AddCertificateRow(QStringLiteral("CN=Added"));
        Set(data.tblTranzitContragents(), "name", QStringLiteral("Другое"));
        // Queued before done, because closing with unsaved changes asks its question during that
        // call.
        messages.Answer(7); // not saved
        form.done(QDialog::Rejected);
        changed = form.Modified();
        return form.result() == QDialog::Accepted;
    });
    ASSERT_TRUE(dir.Data().tblTranzitContragents().Locate(QStringLiteral("person_code"), QStringLiteral("ZT9")));
    // False tells the directory that the edit was not accepted.
    EXPECT_FALSE(dir.EditItem(0));
    EXPECT_EQ(messages.Texts(), QStringList{QStringLiteral("Данные были изменены. Сохранить?")});
    TKVBBatchQuery& participants = dir.Data().tblTranzitContragents();
    // First the datasets in memory are checked, with the cursor still on the same participant; the
    // tables follow after the write.
    EXPECT_EQ(participants.FieldByName(QStringLiteral("person_code")).AsString(), QStringLiteral("ZT9"));
    EXPECT_EQ(participants.FieldByName(QStringLiteral("name")).AsString(), QStringLiteral("Участник ZT9"));
    // One account means that the added one is gone, and one document on the next line means that
    // the deleted one is back.
    EXPECT_EQ(dir.Data().tblAccounts().RecordCount(), 1);
    EXPECT_EQ(dir.Data().tblPersonRegDocs().RecordCount(), 1);
    // Writing after the cancel is the real test: a change left pending in any of the lists would
    // reach the tables now and show in the checks below.
    ASSERT_TRUE(dir.UpdateChange());
    EXPECT_EQ(Count(QStringLiteral("tranzit_contragent_accounts where tranzit_contragent_id = 990201")), 1);
    EXPECT_EQ(Count(QStringLiteral("person_reg_docs where person_id = 990201 and person_type = 'DC'")), 1);
    EXPECT_EQ(Stored(990201, "certificates"), kTwoCerts);
    EXPECT_EQ(Stored(990201, "name"), QStringLiteral("Участник ZT9"));
}

// OK is refused without the participant code; the choices are required.
TEST_F(DirectoryItemTrztContragentsTest, TheCodeAndTheThreeChoicesAreRequired)
{
    AddStored(990301, QStringLiteral("ZT10"), QString());
    TDBTranzitContragents data(db());
    ASSERT_TRUE(data.tblTranzitContragents().Locate(QStringLiteral("person_code"), QStringLiteral("ZT10")));
    TfrmDirectoryItemTrztContragents form(data);
    form.SetDataSet(&data.tblTranzitContragents());
    // The untouched row passes, so the refusal that follows can only come from the emptied code.
    EXPECT_EQ(form.ValidCheck(), QString());

    TDataSet& row = data.tblTranzitContragents();
    Set(row, "person_code", QString());
    EXPECT_EQ(form.ValidCheck(), sTrztContragentCodeMissing);
    form.done(QDialog::Accepted);
    // The form is not shown here, so its result and not its visibility tells that OK was refused.
    EXPECT_NE(form.result(), QDialog::Accepted);
    // Looks for the text inside the joined messages, since the box may say more than the bare
    // warning; the full texts are printed on failure.
    EXPECT_TRUE(messages.Texts().join(QString()).contains(sTrztContragentCodeMissing)) << messages.Texts().join(QStringLiteral("|")).toStdString();

    // Each pass first sets all required fields to accepted values and sees the check succeed, then
    // clears a single one. The refusal is therefore due to that field alone and not to one cleared
    // in an earlier pass.
    for (const char* field : {"check_type_name", "check_type_doc", "encrypted_type"}) {
        SCOPED_TRACE(field);
        Set(row, "person_code", QStringLiteral("ZT10"));
        Set(row, "check_type_name", QStringLiteral("0"));
        Set(row, "check_type_doc", QStringLiteral("3"));
        Set(row, "encrypted_type", QStringLiteral("OPN"));
        auto& checker = OrderSyntaxChecker();
        checker.BeginChecking(&form);
        EXPECT_TRUE(form.SyntaxCheck());
        // Cleared with a null value, which stands for no choice made, unlike the code 0 that is an
        // accepted choice for the name check.
        row.FieldByName(QString::fromLatin1(field)).SetValue(QVariant());
        // The check is begun anew for the same form, so the second result is a separate run and
        // not a continuation of the successful one.
        checker.BeginChecking(&form);
        EXPECT_FALSE(form.SyntaxCheck());
    }
}

// The power-of-attorney dialog adds a row under the focused row's
// certificate, opens again with the row's values, and a cancelled dialog
// changes nothing.
TEST_F(DirectoryItemTrztContragentsTest, PowersOfAttorneyAreAddedAndEditedThroughTheirDialog)
{
    AddStored(990501, QStringLiteral("ZT12"), kTwoCerts);
    TDBTranzitContragents data(db());
    ASSERT_TRUE(data.tblTranzitContragents().Locate(QStringLiteral("person_code"), QStringLiteral("ZT12")));
    TfrmDirectoryItemTrztContragents form(data);
    form.SetDataSet(&data.tblTranzitContragents());
    QTreeWidget& tree = *form.tlCertificates;

    // What the dialog shows, what is typed into it and how it closes.
    struct
    {
        // Index 0 is the number, 1 the start date and 2 the end date, in the same order as the
        // tree's columns.
        QString shown[3];
        QString typed[3];
        int result;
    } step;
    // Has to be called before the button handler, which blocks while its dialog is open; the zero
    // timer then fires inside the dialog's event loop. It reads step by reference, so step must be
    // filled in before the dialog opens.
    auto answerDialog = [&] {
        QTimer::singleShot(0, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<TfrmEditDoverParam*>(w); dialog && dialog->isVisible()) {
                    // The shown values are compared before anything is typed, as the fields are
                    // overwritten right after.
                    EXPECT_EQ(dialog->edDoverNum->text(), step.shown[0]);
                    EXPECT_EQ(DoverDateText(dialog->edDoverDate->Date()), step.shown[1]);
                    EXPECT_EQ(DoverDateText(dialog->edDoverEndDate->Date()), step.shown[2]);
                    dialog->edDoverNum->setText(step.typed[0]);
                    // An empty typed text gives an invalid date, which clears the field instead of
                    // leaving the old one.
                    dialog->edDoverDate->SetDate(DoverDateOf(step.typed[1]));
                    dialog->edDoverEndDate->SetDate(DoverDateOf(step.typed[2]));
                    // The qualified name calls the base class directly and so passes by an
                    // override in the dialog's own class; the dialog closes with exactly the
                    // result wanted by the step.
                    dialog->QDialog::done(step.result);
                }
        });
    };
    auto texts = [](const QTreeWidgetItem* row) { return QStringList{row->text(0), row->text(1), row->text(2)}; };

    // Focused on the child row of the first certificate.
    tree.setCurrentItem(tree.topLevelItem(0)->child(0));
    // The focus is on a power of attorney and not on a certificate, so the new row has to go to
    // that row's parent, as a second child.
    step = {{"", "", ""}, {"Д'3", "01.03.2025", "01.03.2026"}, QDialog::Accepted};
    answerDialog();
    form.btAddDoverClick();
    ASSERT_EQ(tree.topLevelItem(0)->childCount(), 2);
    // The pointer is used through the rest of the test, which works because an edit changes the
    // texts of the row and does not replace it.
    QTreeWidgetItem* added = tree.topLevelItem(0)->child(1);
    EXPECT_EQ(texts(added), (QStringList{"Д'3", "01.03.2025", "01.03.2026"}));
    EXPECT_TRUE(form.CertChanged());

    tree.setCurrentItem(added);
    // The dialog must open with what the first step stored. Clearing the start date then shows
    // that an existing date can be removed.
    step = {{"Д'3", "01.03.2025", "01.03.2026"}, {"Д-4", "", "31.12.2027"}, QDialog::Accepted};
    answerDialog();
    form.btEditClick();
    EXPECT_EQ(texts(added), (QStringList{"Д-4", "", "31.12.2027"}));

    // Values are typed but the dialog is rejected, so the row has to keep the texts of the step
    // before.
    step = {{"Д-4", "", "31.12.2027"}, {"другое", "", ""}, QDialog::Rejected};
    answerDialog();
    form.btEditClick();
    EXPECT_EQ(texts(added), (QStringList{"Д-4", "", "31.12.2027"}));
}

// A participant code found among the depository's persons names an unnamed
// participant, but not while it is typed, and never over a name given.
TEST_F(DirectoryItemTrztContragentsTest, AFoundCodeNamesAnUnnamedParticipant)
{
    // The short and the full name differ, so the cases can tell that it is the full one that gets
    // copied.
    Exec(QStringLiteral("insert into persons (person_code, short_name, name) values ('ZTP1', 'Кратко', 'ООО \"Полное\"')"));
    AddStored(990601, QStringLiteral("ZTP1"), QString());
    // With an empty name, three of the circumstances copy the person's full name and the fast find
    // used while typing does not. The last case has a name of its own, which stays even after the
    // dialog.
    const struct
    {
        TChangeCircumstances circumstances;
        const char* nameBefore;
        const char* nameAfter;
    } cases[] = {
        {ccAfterDialog, "", "ООО \"Полное\""},
        {ccOnExit, "", "ООО \"Полное\""},
        {ccOnAfterRefreshDictionary, "", "ООО \"Полное\""},
        {ccDueToFastFind, "", ""},
        {ccAfterDialog, "Своё", "Своё"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.circumstances));
        // Each case reads the data anew, and nothing is written back, so a name filled in by one
        // case is not there for the next.
        TDBTranzitContragents data(db());
        TDataSet& row = data.tblTranzitContragents();
        ASSERT_TRUE(row.Locate(QStringLiteral("person_code"), QStringLiteral("ZTP1")));
        Set(row, "name", QString::fromUtf8(c.nameBefore));
        TfrmDirectoryItemTrztContragents form(data);
        form.SetDataSet(&row);
        // Looks the code up without opening a dialog. The handler below needs a found code, and
        // the assert makes sure that a missing name is not just a failed search.
        form.cePersonCode->GetInfoWithoutDialogByText(QStringLiteral("ZTP1"));
        ASSERT_TRUE(form.cePersonCode->Found());
        // The name is set again because attaching the row or looking up the code may already have
        // filled it; the result then depends on the direct call alone.
        Set(row, "name", QString::fromUtf8(c.nameBefore));
        form.cePersonCode->OnCodeChange(form.cePersonCode, c.circumstances);
        EXPECT_EQ(row.FieldByName(QStringLiteral("name")).AsString(), QString::fromUtf8(c.nameAfter));
    }
}

// Without the crypto library the certificate button does nothing.
TEST_F(DirectoryItemTrztContragentsTest, NoCertificateIsAddedWithoutTheCryptoLibraryOrAChoice)
{
    AddStored(990401, QStringLiteral("ZT11"), QString());
    TDBTranzitContragents data(db());
    ASSERT_TRUE(data.tblTranzitContragents().Locate(QStringLiteral("person_code"), QStringLiteral("ZT11")));
    TfrmDirectoryItemTrztContragents form(data);
    form.SetDataSet(&data.tblTranzitContragents());
    // An answer is ready, so an added certificate would show that the failed library was ignored.
    // No caption was noted, which means that the choice was not even offered.
    crypto.failInit = true;
    crypto.answer = QStringLiteral("CN=X");
    form.btAddCertClick();
    EXPECT_TRUE(crypto.captions.isEmpty());
    // Now the library works but nothing is chosen: the question is put once, and still no row is
    // added and no change is recorded.
    crypto.failInit = false;
    crypto.answer.clear();
    form.btAddCertClick();
    EXPECT_EQ(crypto.captions.size(), 1);
    EXPECT_EQ(form.tlCertificates->topLevelItemCount(), 0);
    EXPECT_FALSE(form.CertChanged());
    // The parameter must be gone after a cancelled choice as well as after a completed one.
    EXPECT_EQ(ParamStore()->IndexOfName(QStringLiteral("CertificatesForShow")), -1);
}

} // namespace
