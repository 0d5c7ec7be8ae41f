/*
 * Checks how administrative actions become journal rows. TAdmAction holds the fields of one
 * record, can take them from a subject through Assign and inserts them through Write; the subjects
 * are settings, counters, print-form choices and permissions, which supply the texts and the rules
 * of equality. TAdmObjectsList keeps subjects of one exact class and finds changes by subtracting
 * another list. For a permission, the record's type and description must be set before Assign,
 * because they are checked against the permission's class and decide whether its name becomes the
 * old or the new value.
 */
#include "core/Exceptions.h"
#include "core/settings/ParamStores.h"
#include "mainwindow/admin/AdmAction.h"
#include "mainwindow/admin/AdmObjects.h"
#include "mainwindow/admin/AdmObjectsList.h"

#include "AdmJournalTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

TEST_F(AdmJournalTest, ARecordWithATypeWritesOneRowAndReadsItsOwnIdBack)
{
    TAdmAction action;
    // With type -1 or 0 Write returns without inserting, and ActionID stays at -1, so a caller can
    // tell from the id whether a row was written.
    action.Write();
    EXPECT_EQ(JournalRows(), 0) << "a cleared record has type -1";
    action.SetTypeID(0);
    action.Write();
    EXPECT_EQ(JournalRows(), 0) << "type 0 is never written";
    EXPECT_EQ(action.ActionID(), -1);

    action.SetTypeID(2);
    action.SetDescription(QStringLiteral("Изменение пользователя"));
    action.SetActionObject(QStringLiteral("ivanov"));
    action.SetOldValue(QString(130, QLatin1Char('a')));
    // Values are cut to 120 characters, counted as characters and not as bytes: one Cyrillic
    // letter plus 125 Latin ones makes 126, of which the Cyrillic one and 119 Latin ones remain.
    action.SetNewValue(QStringLiteral("б") + QString(125, QLatin1Char('b')));
    action.SetActionResult(QStringLiteral("N"));
    EXPECT_EQ(action.OldValue().size(), 120);
    action.Write();
    const int first = action.ActionID();
    ASSERT_GT(first, 0);
    // The user name and the computer name in the row were not set through the setters above; Write
    // gets them from elsewhere.
    EXPECT_EQ(JournalRow(first), QStringLiteral("2|Изменение пользователя|ivanov|Админ|%1|б%2|N|WS-7")
                                     .arg(QString(120, QLatin1Char('a')), QString(119, QLatin1Char('b'))));

    // Reused for the next row: only what differs is set.
    action.SetNewValue(QString());
    action.Write();
    // A larger id together with two rows shows that a second Write inserts again and does not
    // update the first row. The emptied new value is stored as NULL, while the result N is carried
    // over.
    EXPECT_GT(action.ActionID(), first);
    EXPECT_EQ(JournalRows(), 2);
    EXPECT_TRUE(JournalRow(action.ActionID()).contains(QStringLiteral("|NULL|N|WS-7")));

    // Clear goes back to a state that Write ignores, with type -1, and to the default result Y, so
    // a reused record does not inherit an earlier failure.
    action.Clear();
    EXPECT_EQ(action.TypeID(), -1);
    EXPECT_EQ(action.ActionID(), -1);
    EXPECT_EQ(action.ActionResult(), QStringLiteral("Y"));
    EXPECT_TRUE(action.OldValue().isEmpty() && action.Description().isEmpty());
}

TEST_F(AdmJournalTest, ARowStaysWhenTheMainConnectionRollsItsTransactionBack)
{
    QSqlDatabase main = db();
    ASSERT_TRUE(main.transaction());
    Exec(QStringLiteral("insert into s_groups (group_name) values ('врем')"));
    {
        // The row is written while the main transaction is still open. The inner block then
        // destroys the record, which LiveCount() at the end relies on to be 0.
        TAdmAction action;
        action.SetTypeID(1);
        action.SetDescription(QStringLiteral("Создание группы"));
        action.SetActionObject(QStringLiteral("врем"));
        action.Write();
    }
    ASSERT_TRUE(main.rollback());
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from s_groups where group_name = 'врем'")).toInt(), 0);
    // The group is gone with the rollback but its journal row remains, so the row cannot have been
    // part of the main connection's transaction.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from adm_actions where aa_object = 'врем'")).toInt(), 1);
    EXPECT_EQ(TAdmAction::LiveCount(), 0);
}

TEST(AdmClientAddressTest, TheServersAnswerUnlessLoopbackThenTheFirstLocalNonLoopbackAddress)
{
    struct Case
    {
        const char* server;
        QStringList local;
        const char* expected;
    } cases[] = {
        {"10.1.2.3", {"192.168.0.5"}, "10.1.2.3"},
        {"127.0.0.1", {"127.0.0.1", "192.168.0.5", "10.0.0.9"}, "192.168.0.5"},
        {"127.0.0.1", {"127.0.0.1"}, "127.0.0.1"},
        {"", {"127.0.0.1", "172.16.4.4"}, "172.16.4.4"},
        {"fe80::1", {}, "fe80::1"},
        {"", {}, ""},
        {"10.1.2", {"10.9.9.9"}, "10.9.9.9"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseClientAddress(QString::fromLatin1(c.server), c.local), QString::fromLatin1(c.expected))
            << c.server << " / " << c.local.join(QLatin1Char(',')).toStdString();
}

TEST_F(AdmJournalTest, AServerThatSeesLoopbackJournalsAFirstNonLoopbackLocalAddress)
{
    TAdmAction action;
    const QString address = TAdmAction::IPAddress();
    const QStringList local = LocalIPv4Addresses();
    // An empty server address stands for loopback here, so the comparison holds when the database
    // sees the client by loopback or reports no address.
    EXPECT_EQ(address, ChooseClientAddress(QString(), local));
    action.SetTypeID(9);
    action.SetDescription(QStringLiteral("Действие"));
    action.SetActionObject(QStringLiteral("объект"));
    action.Write();
    EXPECT_EQ(Scalar(QStringLiteral("select aa_ip_address from adm_actions where aa_id = %1").arg(action.ActionID()))
                  .toString(),
              address);
}

TEST_F(AdmJournalTest, SettingValuesAreTranslatedByTheirRule)
{
    // Rule 1 maps yes and no to Y and N regardless of case, and rules 2, 4, 5 and 6 replace a code
    // by a caption. A code the rule does not know, such as NOSUCH under rule 5, and any value
    // under rule 0 come back unchanged.
    struct Case
    {
        int rule;
        const char* value;
        const char* shown;
    } cases[] = {
        {1, "YES", "Y"},
        {1, "no", "N"},
        {2, "pop3smtp", "Сервер POP3/SMTP"},
        {4, "2", "TLS - Если доступно"},
        {5, "AUTOIE", "Авто экспорт/импорт"},
        {6, "0", "Никогда не обновлять"},
        {5, "NOSUCH", "NOSUCH"},
        {0, "yes", "yes"},
    };
    for (const Case& c : cases) {
        TIniParam param;
        param.VarName = QStringLiteral("X");
        param.AdmRuleID = c.rule;
        param.VarValue = QString::fromUtf8(c.value);
        EXPECT_EQ(param.AdmValueString(), QString::fromUtf8(c.shown)) << c.rule << " " << c.value;
    }

    // No rule is set here: the text follows from the setting's name. The value is in seconds, so
    // 125 gives 2 * 60 + 5, shown as 2 minutes 5 seconds, and an empty value counts as 0.
    TDbParam period;
    period.SystemID = QStringLiteral("SYS");
    period.VarName = QStringLiteral("AUTOIEPERIOD");
    period.VarValue = QStringLiteral("125");
    EXPECT_EQ(period.AdmValueString(), QStringLiteral("2 мин. 5 сек."));
    period.VarValue.clear();
    EXPECT_EQ(period.AdmValueString(), QStringLiteral("0 мин. 0 сек."));
    // This setting holds whole minutes, so its number is shown without conversion.
    TIniParam refresh;
    refresh.VarName = QStringLiteral("RefreshList");
    refresh.VarValue = QStringLiteral("5");
    EXPECT_EQ(refresh.AdmValueString(), QStringLiteral("5 мин."));
}

TEST_F(AdmJournalTest, JournalTextsComeFromTheCatalogAndAnUncataloguedSettingGetsTypeZero)
{
    TAdmObjectsList list(AdmClass<TIniParam>());
    auto known = std::make_unique<TIniParam>();
    // Other tests spell this name "TempDir"; the lower-case form has to find the same catalog
    // entry.
    known->VarName = QStringLiteral("tempdir");
    // The list takes ownership and the local pointer is null afterwards, so the filled fields are
    // read back through GetAdmObject.
    list.Add(std::move(known));
    auto unknown = std::make_unique<TIniParam>();
    unknown->VarName = QStringLiteral("NoSuchSetting");
    list.Add(std::move(unknown));
    // Fills the journal fields of the objects already held, so it has to follow the Add calls.
    list.InitAdmFields();

    const TAdmObject& first = list.GetAdmObject(0);
    EXPECT_EQ(first.AdmTypeID, 8);
    EXPECT_EQ(first.AdmActObject, QStringLiteral("Временная папка"));
    EXPECT_EQ(first.AdmDesc, QStringLiteral("Изменен путь к папкам хранения документов"));
    const TAdmObject& second = list.GetAdmObject(1);
    // Type 0 marks a setting without a catalog entry. TAdmAction::Write skips that type, so the
    // fallback texts below do not reach the journal through it.
    EXPECT_EQ(second.AdmTypeID, 0);
    EXPECT_EQ(second.AdmActObject, QStringLiteral("Неизвестный объект"));
    EXPECT_EQ(second.AdmDesc, QStringLiteral("Описание объекта отсутствует"));
    EXPECT_EQ(second.AdmStoreValue, QStringLiteral("Y"));
}

// --- subjects without the database ---

TEST(AdmObjectsTest, AKeyValueTextSplitsAtItsFirstEqualsSign)
{
    // The text is split at the first "=" and the rest stays in the value: "Password=a=b" gives the
    // key Password and the value "a=b". Without "=" the whole text is the key and the value is
    // empty; a leading "=" gives an empty key.
    struct Case
    {
        const char* text;
        const char* key;
        const char* value;
    } cases[] = {
        {"Password=a=b", "Password", "a=b"},
        {"Port=", "Port", ""},
        {"Integrated Security", "Integrated Security", ""},
        {"=x", "", "x"},
    };
    for (const Case& c : cases) {
        TKeyValueParam pair(QString::fromLatin1(c.text));
        EXPECT_EQ(pair.VarName, QString::fromLatin1(c.key)) << c.text;
        EXPECT_EQ(pair.VarValue, QString::fromLatin1(c.value)) << c.text;
        // The pair is put together again with its "=" in any case, so "Integrated Security" comes
        // back as "Integrated Security=".
        EXPECT_EQ(pair.AdmValueString(), QStringLiteral("%1=%2").arg(pair.VarName, pair.VarValue));
    }
}

TEST(AdmObjectsTest, CounterAndPrintFormValueTexts)
{
    // Periods 0 to 3 are day, month, quarter and year, and the number 4 outside that range is
    // shown as unknown. An empty prefix or suffix drops its whole part, including the separator.
    struct Case
    {
        int period;
        const char* prefix;
        const char* suffix;
        const char* expected;
    } cases[] = {
        {0, "", "", "Значение: 17; Период: День"},
        {3, "П-", "", "Значение: 17; Период: Год; Префикс: П-"},
        {2, "", "/к", "Значение: 17; Период: Квартал; Суффикс: /к"},
        {1, "A", "B", "Значение: 17; Период: Месяц; Префикс: A; Суффикс: B"},
        {4, "", "", "Значение: 17; Период: Неизвестно"},
    };
    for (const Case& c : cases) {
        TCounterParam counter;
        counter.CounterValue = QStringLiteral("17");
        counter.CounterPeriod = c.period;
        counter.CounterPrefix = QString::fromUtf8(c.prefix);
        counter.CounterSuffix = QString::fromUtf8(c.suffix);
        EXPECT_EQ(counter.AdmValueString(), QString::fromUtf8(c.expected));
    }
    // A new counter already carries its system id and type 4, without a lookup in the catalog.
    TCounterParam counter;
    EXPECT_EQ(counter.SystemID, QStringLiteral("ENUMS"));
    EXPECT_EQ(counter.AdmTypeID, 4);

    TDocVerPrintForm choice;
    choice.AdmActObject = QStringLiteral("Поручение");
    choice.DocPrintForm = QStringLiteral("Краткая");
    // While no version is set, the version part and its separator are left out.
    EXPECT_EQ(choice.AdmValueString(), QStringLiteral("ПФ: Краткая"));
    choice.DocVersion = QStringLiteral("2.1");
    EXPECT_EQ(choice.AdmValueString(), QStringLiteral("Версия: 2.1; ПФ: Краткая"));
    EXPECT_EQ(choice.AdmActObjectString(), QStringLiteral("Выбор печатной формы - Поручение"));
    TAdmAction action;
    // Assign takes type, description and new value from the subject, so nothing has to be set on
    // the record beforehand, unlike for permissions.
    action.Assign(choice);
    EXPECT_EQ(action.TypeID(), 4);
    EXPECT_EQ(action.Description(), QStringLiteral("Изменение в разделе Документы Изменен параметр печатной формы"));
    EXPECT_EQ(action.NewValue(), QStringLiteral("Версия: 2.1; ПФ: Краткая"));
    // With the store flag at N, Assign puts the masking text into the record in place of the
    // value, so the real text does not get as far as Write.
    choice.AdmStoreValue = QStringLiteral("N");
    action.Assign(choice);
    EXPECT_EQ(action.NewValue(), QStringLiteral("значение скрыто"));
}

TEST(AdmObjectsTest, EqualityNeedsTheSameClassKeyAndValue)
{
    TDbParam a;
    a.SystemID = QStringLiteral("SYS");
    a.VarName = QStringLiteral("OWN_CODE");
    a.VarValue = QStringLiteral("1");
    std::unique_ptr<TAdmObject> b = a.Clone();
    EXPECT_TRUE(a.Equals(*b));
    // Clone returns a pointer to the base class, so the cast is needed to change the copy; the
    // original keeps its value 1.
    static_cast<TDbParam&>(*b).VarValue = QStringLiteral("2");
    EXPECT_FALSE(a.Equals(*b));
    TIniParam ini;
    // Assign copies the name across the two setting classes, but Equals stays false in both
    // directions because the classes differ.
    ini.Assign(a);
    EXPECT_EQ(ini.VarName, QStringLiteral("OWN_CODE"));
    EXPECT_FALSE(a.Equals(ini));
    EXPECT_FALSE(ini.Equals(a));

    TAdmObjectsList oldList(AdmClass<TDbParam>());
    oldList.Add(a.Clone());
    TAdmObjectsList newList(AdmClass<TDbParam>());
    newList.Add(a.Clone());
    newList.Add(b->Clone());
    // The search goes by key: b has the value 2 and still finds the entry with value 1 at index 0.
    EXPECT_EQ(newList.IndexOfSame(*b), 0) << "the key, not the value";
    // Subtract removes entries equal in key and value. From the values 1 and 2, minus the old
    // list's 1, the changed entry with value 2 is left, which is how a changed setting is found.
    newList.Subtract(oldList);
    ASSERT_EQ(newList.Count(), 1);
    EXPECT_EQ(static_cast<const TDbParam&>(newList.GetAdmObject(0)).VarValue, QStringLiteral("2"));
}

TEST(AdmObjectsTest, AListTakesOnlyObjectsOfItsExactClass)
{
    // Runs a call and returns the text of the Exception it throws, or an empty string if it throws
    // nothing.
    const auto message = [](const std::function<void()>& call) {
        try {
            call();
        } catch (const Exception& e) {
            return e.message();
        }
        return QString();
    };
    // A list made without a class refuses objects until a class is set.
    TAdmObjectsList noClass;
    EXPECT_EQ(message([&] { noClass.Add(std::make_unique<TDbParam>()); }),
              QStringLiteral("Не задан клас объектов списка"));
    TAdmObjectsList permissions(AdmClass<TPermission>());
    EXPECT_EQ(message([&] { permissions.Add(std::make_unique<TActPermission>()); }),
              QStringLiteral("Несоответствие классов объектов"));
    permissions.Add(std::make_unique<TPermission>());
    EXPECT_EQ(permissions.Count(), 1);
    // Changing the class empties the list, since the objects held so far would no longer match it.
    permissions.SetObjectClass(AdmClass<TActPermission>());
    EXPECT_EQ(permissions.Count(), 0);

    TAdmObjectsList copy;
    // The class is copied along with the objects, so even an empty list passes it on.
    copy.Assign(permissions);
    EXPECT_EQ(copy.ObjectClass(), AdmClass<TActPermission>());
}

TEST(AdmObjectsTest, RightsFillTheRecordByTypeAndDescriptionAndRefuseMisuse)
{
    TActPermission act;
    act.UserName = QStringLiteral("ivanov");
    act.GroupName = QStringLiteral("Операторы");
    act.PermissionName = QStringLiteral("Подпись");
    TDocCategoryPermission category;
    category.GroupName = QStringLiteral("Операторы");
    category.DocCategoryName = QStringLiteral("Поручения");
    TDocTypePermission kind;
    kind.GroupName = QStringLiteral("Операторы");
    kind.DocCategoryName = QStringLiteral("Поручения");
    kind.DocTypeName = QStringLiteral("Перевод");
    TDictPermission dict;
    dict.DictName = QStringLiteral("Эмитенты");

    // Each kind of right accepts one type: 5 for actions, 6 for document categories and document
    // types, 7 for dictionaries. A description of adding puts the right's name into the new value
    // and clears the old one, and a description of removal does the reverse. For a document type
    // the category becomes the object and replaces %s in the description.
    struct Case
    {
        const TAdmObject* right;
        int type;
        const char* description;
        const char* expected; // object|old|new|description, or the error text
    } cases[] = {
        {&act, 5, "Добавлено разрешение", "ivanov||Подпись|Добавлено разрешение"},
        {&act, 5, "Удалено разрешение", "ivanov|Подпись||Удалено разрешение"},
        {&act, 6, "Добавлено разрешение", "Тип действия не соответствует классу объекта"},
        {&act, 5, "Изменено разрешение", "Описание не соответствует классу объекта"},
        {&category, 6, "Удален доступ к категории документов",
         "Операторы|Поручения||Удален доступ к категории документов"},
        {&kind, 6, "Категория %s: добавлен документ", "Поручения||Перевод|Категория Поручения: добавлен документ"},
        {&kind, 6, "Категория %s: удалён документ", "Поручения|Перевод||Категория Поручения: удалён документ"},
        {&kind, 6, "Категория %s", "Описание не соответствует классу объекта"},
        {&dict, 7, "Добавлен доступ к справочнику", "прежний||Эмитенты|Добавлен доступ к справочнику"},
        {&dict, 5, "Добавлен доступ к справочнику", "Тип действия не соответствует классу объекта"},
    };
    for (const Case& c : cases) {
        TAdmAction action;
        // Type and description come before Assign, which tests the type first and then the
        // description, and refuses the record if either does not fit.
        action.SetTypeID(c.type);
        action.SetDescription(QString::fromUtf8(c.description));
        // This object name is kept when the right names neither a user nor a group, as in the
        // dictionary case. For the action right, which has both names, the user's is taken.
        action.SetActionObject(QStringLiteral("прежний"));
        action.SetOldValue(QStringLiteral("x"));
        QString result;
        try {
            action.Assign(*c.right);
            result = QStringList{action.ActionObject(), action.OldValue(), action.NewValue(), action.Description()}.join(
                QLatin1Char('|'));
        } catch (const Exception& e) {
            // An error text takes the place of the joined fields, so accepted and refused
            // combinations share one column of expected values.
            result = e.message();
        }
        EXPECT_EQ(result, QString::fromUtf8(c.expected)) << c.description;
    }
}

TEST(AdmObjectsTest, RightsCompareSubjectAndRightAndRefuseOtherClasses)
{
    TActPermission a;
    a.GroupID = 3;
    a.PermissionID = 10;
    a.RelationKind = QStringLiteral("A");
    TActPermission b;
    b.Assign(a);
    b.RecID = 99;
    b.GroupName = QStringLiteral("другое имя");
    EXPECT_TRUE(a.Equals(b)) << "record id and names do not count";
    b.PermissionID = qint64(11);
    EXPECT_FALSE(a.Equals(b));
    b.PermissionID = qint64(10);
    // Both group and user now have the id 3. Equality must compare which kind of subject is meant,
    // or a user's right could pass for that of the group with the same number.
    b.UserID = 3;
    EXPECT_FALSE(a.Equals(b)) << "a user is another subject than a group";

    TDictPermission dict;
    TDbParam setting;
    const auto message = [](const std::function<void()>& call) {
        try {
            call();
        } catch (const Exception& e) {
            return e.message();
        }
        return QString();
    };
    // Permissions throw when compared with a foreign class, where settings simply return false. A
    // setting gets the message that its class is not supported, and another kind of permission
    // gets the one naming the required class.
    EXPECT_EQ(message([&] { a.Equals(setting); }), QStringLiteral("Сравнение с классом \"TDbParam\" не поддерживается"));
    EXPECT_EQ(message([&] { a.Equals(dict); }),
              QStringLiteral("Сравнение возможно только с объектом класса \"TActPermission\""));
    // Assign is equally strict: a permission takes its fields from its own class, while TIniParam
    // also accepts a TDbParam.
    EXPECT_EQ(message([&] { dict.Assign(a); }),
              QStringLiteral("Возможно присвоение только объекта класса \"TDictPermission\""));
}

} // namespace
