// The clients' requisites imported into the directory of owners as a user
// meets it through InstallProgram(): the main window's directory command, the
// directory's import of an investors' file with one new and one existing
// client, the owners' list showing both, and the owners written to Excel from
// the template the database holds; then files that are refused, a client the
// database refuses and a code with an apostrophe.
#include "ProgramWalkSupport.h"

#include "OwnerDirectorySteps.h"

#include "../directories/OwnerListExcelTestSupport.h"

#include "core/MsgDialogs.h"
#include "coreui/DialogRunner.h"
#include "editing/ExtDialog.h"


namespace {

using namespace ownerdirsteps;

// The trailing slash lets file names be appended directly; the macro must expand to a string
// literal, since it is joined to the next one at compile time.
const QString kRequisitesFixtures = QStringLiteral(ZELT_FIXTURES_DIR "/client_requisites/");

// Both tests act inside InOwnersDirectory, load files through Import and slice the recorded
// messages with TextsSince. Directory reads the table itself, so what the window shows and what
// was stored are checked separately.
class ClientRequisitesImportJourney : public ProgramWalk
{
protected:
    // The directory window opened from the main window's command; the step
    // runs in it, then it is closed.
    void InOwnersDirectory(const std::function<void(TfrmDirectory&)>& step)
    {
        Walk([&](TfrmMain& window) {
            // The runner answers in place of the user while the command at the end of this lambda
            // is handled, so it must be installed before Trigger. A dialog of another type is
            // rejected, which keeps an unexpected window from waiting for input.
            ScopedDialogRunner runner([&](QDialog& dialog) {
                auto* form = dynamic_cast<TfrmDirectory*>(&dialog);
                if (!form)
                    return int(QDialog::Rejected);
                // The step runs while the window is still open. Grid texts and messages have to be
                // copied into the test's locals here, because the form is closed right after.
                step(*form);
                form->btOk->click();
                return form->result();
            });
            Trigger(window, "acDirOwnerList");
        });
    }

    // Imports the file as the user does: the import button, the directory's
    // note about the file, the file chosen, then the answers given.
    void Import(TfrmDirectory& form, const QString& file, const std::vector<int>& answers = {})
    {
        // Everything is scripted before the click, since the import asks while the click is being
        // handled. Assigning the list, rather than appending to it, drops a file left from an
        // earlier import.
        dialogs.openFiles = {file};
        // The first answer belongs to the note about the file, so the caller passes only the
        // answers to later questions, in the order they are asked.
        messages.Answer(IDOK);
        for (const int answer : answers)
            messages.Answer(answer);
        form.btImport->click();
        // Lets events still queued after the click run before the caller reads the grid or the
        // messages.
        QApplication::processEvents();
    }

    // One "code name" entry per owner, ordered by code. An empty table gives an empty list, as
    // coalesce turns the null into an empty string and SkipEmptyParts drops it. The whole table is
    // read, so an exact comparison also catches owners that should not be there.
    QStringList Directory()
    {
        return Scalar(QStringLiteral("select coalesce(string_agg(person_code || ' ' || name, '|' order by person_code), '') "
                                     "from rd_owner_list"))
            .toString()
            .split(QLatin1Char('|'), Qt::SkipEmptyParts);
    }

    // The texts since the mark.
    QStringList TextsSince(size_t mark) const
    {
        // The mark is the number of messages taken before an action; if nothing was said since,
        // the loop does not run and the list is empty.
        QStringList texts;
        for (size_t i = mark; i < messages.Messages().size(); ++i)
            texts << messages.Messages()[i].text;
        return texts;
    }
};

TEST_F(ClientRequisitesImportJourney, AFileWithANewAndAnExistingClientIsImportedShownAndWrittenToExcel)
{
    // RQ2 exists beforehand under another name and with a phone, so a replacement can be told from
    // a plain addition and from an update that keeps old details. RQ1 is left out, to be the new
    // client.
    Exec(QStringLiteral("insert into rd_owner_list (owner_list_id, person_code, name, short_name, person_type, state) "
                        "values (9501, 'RQ2', 'Прежнее имя', 'Прежнее', 'LEGL', 'A'); "
                        "insert into phones (phone_id, person_id, person_type, phone_num) values (9501, 9501, 'DO', '000')"));
    // Write is used to get a path in the test's folder; the file is removed again so that a
    // workbook found there later can only come from the export.
    const QString workbook = Write(QStringLiteral("owners.xlsx"), QByteArray());
    QFile::remove(workbook);
    dialogs.saveName = workbook;
    QStringList shown;
    QString question;
    RecordingMessageService::Message done;
    InOwnersDirectory([&](TfrmDirectory& form) {
        const size_t mark = messages.Messages().size();
        // One IDYES is enough: only RQ2 raises the replacement question, while RQ1 is added
        // without asking.
        Import(form, kRequisitesFixtures + QStringLiteral("clients.cds"), {IDYES});
        const QStringList texts = TextsSince(mark);
        // Text 0 is the note about the file and text 1 the question. If the import stopped
        // earlier, the question stays empty and the comparison below fails instead of at(1) going
        // out of range.
        if (texts.size() > 1)
            question = texts.at(1);
        // Gives four texts in the order RQ1 name, RQ1 type, RQ2 name, RQ2 type, which the expected
        // list follows.
        for (const char* code : {"RQ1", "RQ2"})
            for (const char* caption : {"Краткое наименование/ имя", "Тип лица"})
                shown << GridText(form, QString::fromLatin1(code), QString::fromUtf8(caption));
        form.btExportXlsx->click();
        QApplication::processEvents();
        done = messages.Messages().back();
    });
    EXPECT_EQ(question, QStringLiteral(" (RQ2) ООО \"Ромашка\" - Клиент с таким кодом существует, заменить?"));
    EXPECT_EQ(done.text, QStringLiteral("Справочник выгружен в файл \"") + workbook + QStringLiteral("\""));
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Смирнов Иван Петрович"), QStringLiteral("INDV"),
                                  QStringLiteral("ООО \"Ромашка\""), QStringLiteral("LEGL")}));
    EXPECT_EQ(Directory(), (QStringList{QStringLiteral("RQ1 Смирнов Иван Петрович"), QStringLiteral("RQ2 ООО \"Ромашка\"")}));
    // The count goes by the id inserted above, so it shows that the old phone row is gone but not
    // whether the replaced client kept that id.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from phones where person_id = 9501")).toInt(), 0)
        << "the replaced client's old phone is gone";

    // The protocol of the import, as the closing message shows it.
    const RecordingMessageService::Message* closing = nullptr;
    // There is no break, so the last matching message wins. The pointer refers into the recorded
    // messages, and the details are copied out of it before anything else is shown.
    for (const auto& m : messages.Messages())
        if (m.text.startsWith(QStringLiteral("Импорт справочника реквизитов клиентов закончен")))
            closing = &m;
    ASSERT_NE(closing, nullptr) << MessageTexts().join(QLatin1Char('/')).toStdString();
    // The lines are separated by a bare carriage return. The comparison is exact, down to the
    // space that starts the "Добавление" line and is absent from the "Замена" line.
    const QStringList protocol = closing->details.split(QLatin1Char('\r'));
    EXPECT_EQ(protocol, (QStringList{QStringLiteral("Начало процесса импорта справочника реквизитов клиентов из файла - ") +
                                         kRequisitesFixtures + QStringLiteral("clients.cds"),
                                     QStringLiteral(" Добавление  (RQ1) Смирнов Иван Петрович"),
                                     QStringLiteral("Замена  (RQ2) ООО \"Ромашка\""),
                                     QStringLiteral("Завершение процесса импорта справочника реквизитов клиентов из файла - ") +
                                         kRequisitesFixtures + QStringLiteral("clients.cds")}));
    // The program's extended message dialog with these lines, as the user sees it.
    if (const QString folder = qEnvironmentVariable("ZELT_SCREENSHOT_DIR"); !folder.isEmpty()) {
        // Runs only when the screenshot folder is set in the environment; no expectation depends
        // on it.
        TDetailedMessage message;
        message.text = QStringLiteral("Импорт справочника реквизитов клиентов закончен");
        message.flags = MB_ICONINFORMATION;
        message.lines = protocol;
        message.cancelEnabled = false;
        message.showDetails = true;
        ScopedDialogRunner runner([&](QDialog& dialog) {
            // The dialog is shown without its own event loop, so events are processed once to let
            // it lay out and paint before the grab.
            dialog.show();
            QApplication::processEvents();
            dialog.grab().save(folder + QStringLiteral("/client-requisites-protocol.png"));
            return 1;
        });
        TExtDialogMessageService().ShowDetailedMessage(message);
    }

    // The workbook: the template's captions, then the owners from row 3.
    const owner_list_excel::Sheet sheet = owner_list_excel::ReadSheet(workbook, "xl/worksheets/sheet1.xml");
    ASSERT_TRUE(sheet.parsed);
    EXPECT_EQ(sheet.Row(2).first(), QStringLiteral("Код владельца"));
    QStringList owners;
    // Each data row is reduced to three cells, for example "Смирнов Иван Петрович:TXID:RQ1_01";
    // rows above the third are headings and are skipped.
    for (const int row : sheet.RowNumbers())
        if (row >= 3)
            owners << sheet.Row(row).at(1) + QLatin1Char(':') + sheet.Row(row).at(8) + QLatin1Char(':') +
                          sheet.Row(row).at(12);
    // Rows that agree in these three cells collapse into the first of them, so the check covers
    // the distinct combinations and their order, not the number of rows.
    owners.removeDuplicates();
    EXPECT_EQ(owners, (QStringList{QStringLiteral("Смирнов Иван Петрович:TXID:RQ1_01"),
                                   QStringLiteral("Смирнов Иван Петрович:CCPT:RQ1_01"),
                                   QStringLiteral("ООО \"Ромашка\":TXID:RQ2_01"),
                                   QStringLiteral("ООО \"Ромашка\":OTHR:RQ2_01")}))
        << owners.join(QLatin1Char('/')).toStdString();
}

// The refused client stands between two good ones: B1 shows that earlier work stays, O'K1 that the
// import goes on after the error and copes with the apostrophe.
TEST_F(ClientRequisitesImportJourney, BadFilesWriteNothingAndAClientTheDatabaseRefusesIsLeftWhole)
{
    // The trigger fires for one bank name only, so B2 fails inside the database while the other
    // two clients pass.
    Exec(QStringLiteral("create function requisites_refuse() returns trigger language plpgsql as $$ begin "
                        "raise exception 'банк % не принят', new.bank_name; end $$; "
                        "create trigger requisites_refuse before insert on rd_bank_prop for each row when "
                        "(new.bank_name = 'Плохой банк') execute function requisites_refuse()"));
    // The declaration names no encoding, which XML reads as UTF-8, hence toUtf8 for the Cyrillic
    // names. The apostrophes need no escaping inside double-quoted attributes.
    const QString packet = Write(
        QStringLiteral("three.cds"),
        QStringLiteral("<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
                       "<FIELD attrname=\"OwnerID\" fieldtype=\"string\" WIDTH=\"12\"/>"
                       "<FIELD attrname=\"Name\" fieldtype=\"string\" WIDTH=\"120\"/>"
                       "<FIELD attrname=\"Type\" fieldtype=\"i4\"/>"
                       "<FIELD attrname=\"BANK_NAME\" fieldtype=\"string\" WIDTH=\"100\"/></FIELDS></METADATA><ROWDATA>"
                       "<ROW OwnerID=\"B1\" Name=\"Первый\" Type=\"1\" BANK_NAME=\"Банк\"/>"
                       "<ROW OwnerID=\"B2\" Name=\"Сбойный\" Type=\"1\" BANK_NAME=\"Плохой банк\"/>"
                       "<ROW OwnerID=\"O'K1\" Name=\"О'Коннор\" Type=\"1\" BANK_NAME=\"Банк\"/>"
                       "</ROWDATA></DATAPACKET>")
            .toUtf8());
    const struct
    {
        const char* name;
        QString file;
        // The expected beginning of the refusal; for the binary file it ends at "Ошибка: ",
        // leaving the parser's own wording out of the comparison.
        QString text;
    } refused[] = {
        {"missing", kRequisitesFixtures + QStringLiteral("none.cds"),
         QStringLiteral("Файл - ") + kRequisitesFixtures + QStringLiteral("none.cds - не существует")},
        {"owner list", kRequisitesFixtures + QStringLiteral("ownerlist.cds"),
         QStringLiteral("Импорт реквизитов невозможен.\nУказанный Вами файл содержит список владельцев ценных бумаг.")},
        {"binary", kRequisitesFixtures + QStringLiteral("binary.cds"),
         QStringLiteral("Импорт прерван. \n Возможная причина - неверный формат файла.\nОшибка: ")},
    };
    QStringList lastTexts;
    QString details;
    InOwnersDirectory([&](TfrmDirectory& form) {
        for (const auto& c : refused) {
            const size_t mark = messages.Messages().size();
            Import(form, c.file);
            const QStringList texts = TextsSince(mark);
            // A refusal is exactly two texts, the note and the reason, and the reason is cut to
            // the expected length. With any other count all texts are joined, so the failed
            // comparison prints what was really said.
            lastTexts << (texts.size() == 2 ? texts.last().left(c.text.size()) : texts.join(QLatin1Char('/')));
        }
        // Imported in the same window after the three refusals, so it also shows that they leave
        // the directory usable. All clients are new, so no replacement answer is queued.
        Import(form, packet);
        details = messages.Messages().back().details;
    });
    QStringList expected;
    for (const auto& c : refused)
        expected << c.text;
    EXPECT_EQ(lastTexts, expected);
    EXPECT_TRUE(details.contains(QStringLiteral("[Ошибка]Клиент (B2) Сбойный не загружен: "))) << details.toStdString();
    // The exact list covers both halves of the test: the refused files added no owner, and B2 is
    // missing while its neighbours are stored.
    EXPECT_EQ(Directory(), (QStringList{QStringLiteral("B1 Первый"), QStringLiteral("O'K1 О'Коннор")}));
    // The doubled quote is SQL's escape, so the code looked up is O'K1_01, the client's code
    // followed by _01.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from rd_owner_account where account_code in ('B1_01', 'O''K1_01')"))
                  .toInt(),
              2);
    // The owner row's absence alone would not reveal an account left behind by the failed client,
    // so the account is looked up separately.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from rd_owner_account where account_code = 'B2_01'")).toInt(), 0)
        << "no half client";
}

} // namespace
