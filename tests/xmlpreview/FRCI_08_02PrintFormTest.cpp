// The print forms of the collective-investment registrar format on the chain's
// database: a file of the format loaded as a document, written again from its
// rows by the program's writer, checked against the format's schema and shown
// by the document manager with the form the closing step loaded for its
// version, the page rendered to PDF.

#include "PrintFormTestSupport.h"

#include "documents/manager/DocManager.h"

namespace {

// Takes fixture files of one registrar format through a full round: load into the database, print
// through the document manager, read the PDF back. Printed does all of this and returns the words
// with their positions, which the first test needs to compare indents. Text reads the same PDF as
// running text, so it is of use only after Printed has set the path and the print has succeeded.
// Each test also asks the schema check how often it ran and what it found.
class FRCI_08_02PrintFormTest : public PrintFormTest
{
protected:
    // The fixture loaded as a new document of the descriptor and shown from
    // its rows; the words of its PDF, or none when the print failed.
    std::vector<TPdfWord> Printed(int orderDescId, const char* fixture)
    {
        // The fixture folder is a string literal supplied by the build and joined at compile time,
        // so the macro must expand to a quoted path.
        const int doc = Load(QStringLiteral(ZELT_FIXTURES_DIR "/frci_08_02/") + QLatin1String(fixture));
        EXPECT_GT(doc, 0);
        // The descriptor is read from the document's current version row, which proves that
        // loading recognised the file as the expected order type and did not merely store it.
        EXPECT_EQ(Bound(QStringLiteral("select d.order_desc_id from tranzit_docs t join doc_versions d "
                                       "on d.doc_version_id = t.doc_version_id where t.doc_id = ? and t.is_current = 'Y'"),
                        {doc})
                      .toInt(),
                  orderDescId);
        // The document's id keeps the PDFs of different documents apart.
        m_previews.PdfFile = m_dir.file(QStringLiteral("frci-%1.pdf").arg(doc));
        TDocManager manager;
        const QString error = ErrorOf([&] { manager.ShowXMLPrintForm(doc, true); });
        EXPECT_EQ(error, QStringLiteral("(no error)"));
        // An empty result is the sign of a failed print. The callers assert on it, so they stop
        // before reading a PDF that may not exist.
        if (error != QLatin1String("(no error)"))
            return {};
        // Confirms that the form's style sheet was among the files passed to the preview and,
        // below, that the template is real XML text; only its first 80 bytes go into a failure
        // message.
        EXPECT_TRUE(m_previews.Files.contains(QStringLiteral("style_def.css"))) << m_previews.Files.join(u' ').toStdString();
        EXPECT_TRUE(m_previews.Template.startsWith("<?xml")) << m_previews.Template.left(80).toStdString();
        return PdfWords(m_previews.PdfFile);
    }

    // The PDF's text as laid out, blanks and line ends made single blanks.
    QString Text() const { return PdfFlowText(m_previews.PdfFile); }
};

TEST_F(FRCI_08_02PrintFormTest, TheInstructionShowsItsPersonsAndTheChainOfItsConsultants)
{
    // Must come before Text(), which reads the file that this call produces.
    const std::vector<TPdfWord> words = Printed(139, "instruction.xml");
    ASSERT_FALSE(words.empty());
    // The count matters as much as the list of faults: with no check run at all, the list would be
    // empty too. Exactly one check is expected for one print.
    EXPECT_EQ(m_check.Checks, 1);
    EXPECT_EQ(m_check.Faults, QStringList());
    const QString text = Text();
    // Most phrases join a caption to its value, so a value printed under the wrong caption is not
    // found. "10.5 (Десять и 5/10) 1/3" covers the amount in figures, the same in words and the
    // separate fraction. PL-1 and PL-2 show that a repeated element prints each time, and Д'1 that
    // an apostrophe survives the way into the rows and back.
    for (const char* shown :
         {"Передаточное распоряжение", "Номер документа R-501", "Дата документа 17.05.2024",
          "Код документа ПР-2024/05-17", "Версия формата FRCI_08_02", "Эмитент", "Наименование эмитента ООО «УК Паевые фонды»",
          "Идентификатор эмитента 1027700000011 FCSM", "Тип эмитента 01 Юридическое лицо", "Лицензии",
          "LIC Лицензия УК 1027700000011 21-000-1-00001 A 04.03.2002 ФСФР России",
          "Агент по выдаче, погашению и обмену паев", "Агент АО «Агент»", "Идентификатор агента AG-1 INN",
          "Пункт приема заявок Пункт приема заявок № 7",
          "Лицевой счет зарегистрированного лица, передающего ценные бумаги", "LS-100 Регистратор 01",
          "Зарегистрированное лицо, передающее ценные бумаги", "Идентификатор лица H-1 OGRN", "Тип лица Юридическое лицо",
          "Полное наименование ООО «Продавец паев»", "Место нахождения Москва, ул. Тверская, д. 1",
          "Почтовый адрес RU, 101000, Москва, а/я 5", "КПП 770001001", "Документы о государственной регистрации",
          "Операция", "Тип операции DELI", "Ценные бумаги обременены Yes", "Вид обременения PLDG Залог паев",
          "Счет залогодержателя PL-1", "Счет залогодержателя PL-2", "Надбавка (скидка) 125.5 RUB", "Сумма налога 13 RUB",
          "Счета обременения", "ZL-1 02", "Ценные бумаги", "Код ISIN RU000A0JX0J2",
          "Код ценной бумаги PIF-1 Регистратор", "Код ценной бумаги PIF-2", "Количество ценных бумаг (шт.) 10.5 (Десять и 5/10) 1/3",
          "Зарегистрированное лицо, на счет которого зачисляются ценные бумаги", "Тип лица Физическое лицо",
          "Ф.И.О. Иванов Иван Иванович", "Дата рождения 07.06.1970", "Адрес места жительства код КЛАДР 7700000000000",
          "Документ, удостоверяющий личность", "PASS Паспорт 45 01 123456 03.02.2001 ОВД района Арбат Москва",
          "Основание операции", "Договор SALE Договор купли-продажи", "Номер договора Д'1", "Дата договора 15.01.2024",
          "Срок действия договора 15.01.2025", "Процентная ставка 7.5", "Место заключения договора Москва",
          "Номинальные держатели (НД)", "Счет НД, списание счет ND-E1",
          "НД второго уровня, списание Депозитарий второго уровня, счет ND-E2",
          "НД третьего уровня, списание Депозитарий третьего уровня, счет ND-E3", "Счет НД, зачисление счет ND-I1",
          "Лицевой счет зарегистрированного лица, на который зачисляются ценные бумаги",
          "LS-200 REG 01", "Консультанты", "Консультант Консультант Первый", "Идентификатор консультанта K-1",
          "Вид консультанта Финансовый советник", "Вышестоящий консультант", "Идентификатор вида T-9 ROLE",
          "Консультант Консультант Второй", "Уполномоченный представитель", "Вид уполномоченного представителя 01",
          "Основание полномочий Доверенность № 12", "Руководитель Сидоров Сидор Сидорович",
          "Должность руководителя Генеральный директор", "PASS 654321 07.06.2005 ОВД",
          "Сведения об уполномоченном представителе", "Ф.И.О. Петров Петр Петрович", "Дополнительная информация Примечание"})
        EXPECT_TRUE(ShowsText(text, QString::fromUtf8(shown)));

    // Each higher consultant is laid out inside its lower one's table, so
    // the names stand further right the higher they go.
    const TPdfWord first = FindWord(words, QStringLiteral("Первый"));
    // Positions exist only in the word list, so each consultant is found by the one word that
    // tells the name from the others.
    const TPdfWord higher = FindWord(words, QStringLiteral("Старший"));
    const TPdfWord highest = FindWord(words, QStringLiteral("Главный"));
    const TPdfWord second = FindWord(words, QStringLiteral("Второй"));
    // A word that was not found comes back with empty text, and its coordinates would make the
    // comparisons below meaningless.
    ASSERT_FALSE(first.Text.isEmpty() || higher.Text.isEmpty() || highest.Text.isEmpty() || second.Text.isEmpty());
    // Asks for a clear step and not just a rounding difference: with the first name at 60, the
    // higher one must begin beyond 70, and the highest more than 10 further still.
    EXPECT_LT(first.XMin + 10, higher.XMin);
    EXPECT_LT(higher.XMin + 10, highest.XMin);
    // The second consultant starts a chain of its own, so it must return to the first one's
    // column, give or take 1.0.
    EXPECT_NEAR(second.XMin, first.XMin, 1.0);
}

TEST_F(FRCI_08_02PrintFormTest, TheRequestShowsItsConfirmationAndTheContactsOfItsManagers)
{
    // Same path as the instruction, but the file must be recognised as descriptor 140.
    const std::vector<TPdfWord> words = Printed(140, "request.xml");
    ASSERT_FALSE(words.empty());
    // The fixture object is new for each test, so the count starts again and one print gives one
    // check.
    EXPECT_EQ(m_check.Checks, 1);
    EXPECT_EQ(m_check.Faults, QStringList());
    const QString text = Text();
    // The first manager's two telephones and e-mail are expected in one run under a single
    // caption, each telephone followed by its kind in brackets, while the second contact holds an
    // e-mail alone. AH-1 is followed by its scheme and AH-2 is looked for by its value only. The
    // name with an apostrophe again tests the way through the database.
    for (const char* shown :
         {"Распоряжение на предоставление информации", "Номер документа R-502", "Дата документа 18.05.2024",
          "Версия формата FRCI_08_02", "Наименование эмитента ЗПИФ «Недвижимость»",
          "Тип эмитента 02 Паевой инвестиционный фонд", "Лицевой счет", "LS-300 OWNR 01",
          "Сведения о лице, по счету которого запрашивается информация",
          "Полное наименование (Ф.И.О.) АО «Д'Артаньян и К°»", "Идентификатор лица AH-1 OGRN", "Идентификатор лица AH-2",
          "Запрашиваемая информация", "Вид запрашиваемой информации CONF Подтверждение исполнения распоряжения",
          "Подтверждаемое распоряжение", "Исходящий номер документа OUT-1", "Дата исходящего документа 10.03.2024",
          "Входящий регистрационный номер IN-1", "Дата регистрации 11.03.2024", "Ценные бумаги обременены No",
          "Количество ценных бумаг (шт.) 250", "Контрагент", "Ф.И.О. Петров Петр Петрович",
          "Уполномоченный представитель", "Основание полномочий Устав", "Полное наименование ООО «Представитель»",
          "Должностные лица", "Ф.И.О. Кузнецова Анна Сергеевна", "Должность Контролер",
          "Контактные данные Телефон +7 495 111-22-33 (WORK) Телефон +7 495 111-22-34 (FAX) E-mail kuznetsova@example.ru",
          "Контактные данные E-mail secretary@example.ru", "Ф.И.О. Смирнов Олег Павлович",
          "Должность Генеральный директор", "Лицо, ответственное за прекращение фонда",
          "Полное наименование (Ф.И.О.) Ликвидатор фонда", "Идентификатор лица EP-1",
          "Дополнительная информация Текст важный"})
        EXPECT_TRUE(ShowsText(text, QString::fromUtf8(shown)));
    // A request for a confirmation asks for no statement.
    EXPECT_FALSE(text.contains(QStringLiteral("Информация на дату"))) << text.toStdString();
}

} // namespace
