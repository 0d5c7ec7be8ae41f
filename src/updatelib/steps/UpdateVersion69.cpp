// Version 69: the certificate revocation lists, the certificates keyed by key
// and participant, the consent notice, and the locks between workstations
// with their kinds and the kinds each one waits for.
#include "updatelib/VersionStep.h"

#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/CatalogStatementOrMarker.h"
#include "updatelib/steps/ConsentNoticeRegistration.h"
#include "updatelib/steps/StepSupport.h"

#include <QSqlQuery>
#include <QStringList>

namespace {

void createRevocationLists()
{
    // A row inserted without isactive counts as 'Y'.
    ExecuteIfNotExists(QStringLiteral("create table crl (crl_id integer, crl_body bytea, unload_date timestamp(3), "
                                      "isactive char(1) null default ('Y'), constraint pk_crl primary key (crl_id))"));
}

// The columns of the old certificates table, in lower case.
QStringList columnsOf_v69(const QString& table)
{
    // Lower case matters: the names are compared with the lower-case list in rebuildCertificates,
    // and QStringList::contains is case-sensitive by default.
    return ColumnNamesOf(table, true);
}

// The table is rebuilt with the participant's code in its key and the private
// key's validity. Its rows go through a copy in the same transaction; a table
// of an older shape gives what it has, and the participant code takes its
// default.
void rebuildCertificates()
{
    // Takes the columns and rows but no keys or defaults. Once the old table is dropped, this copy
    // is the only place that holds the certificates.
    ExecuteStatement(QStringLiteral("create table cert_tmp as select * from certificates"));
    ExecuteStatement(QStringLiteral("drop table certificates"));
    // With person_code in the key, one key_id may occur once for each participant. The default
    // fills the code for rows from a table that had no such column.
    ExecuteIfNotExists(QStringLiteral(
        "create table certificates (key_id char(12) NOT NULL, person_code char(12) NOT NULL default 'KVB000000000', "
        "subj varchar(255) NULL, effective_date timestamp(3) NULL, file bytea NULL, not_before_private timestamp(3) "
        "NULL, not_after_private timestamp(3) NULL, constraint pk_certificates primary key (key_id, person_code))"));
    // The same list serves as insert target and as select list, so values and columns stay paired
    // whatever the order of the columns in the copy.
    const QStringList full{QStringLiteral("key_id"),         QStringLiteral("person_code"),
                           QStringLiteral("subj"),           QStringLiteral("effective_date"),
                           QStringLiteral("file"),           QStringLiteral("not_before_private"),
                           QStringLiteral("not_after_private")};
    const TExactStatements exact;
    try {
        ExecuteStatement(QStringLiteral("insert into certificates (%1) select %1 from cert_tmp").arg(full.join(QStringLiteral(", "))));
    } catch (const EUpdateSqlError&) {
        // Every column the old table has goes over, not only the four the
        // oldest shape had: a participant code that is there is kept.
        const QStringList old = columnsOf_v69(QStringLiteral("cert_tmp"));
        // Filtering the full list keeps its order. A copy with only key_id, subj, effective_date
        // and file yields those four names; person_code then takes its default and the two private
        // key dates stay null. If the copy has all seven columns, the first failure had another
        // cause: the same statement runs again, and a new error leaves the function.
        QStringList common;
        for (const QString& column : full)
            if (old.contains(column))
                common << column;
        ExecuteStatement(
            QStringLiteral("insert into certificates (%1) select %1 from cert_tmp").arg(common.join(QStringLiteral(", "))));
    }
    // The copy must go, because the next rebuild creates cert_tmp anew and would meet a table left
    // behind.
    ExecuteStatement(QStringLiteral("drop table cert_tmp"));
}

// The texts of one lock kind: the name it is listed by, the wording for someone attempting the
// action, and the wording for the action that stands in the way.
struct LockType {
    const char* id;
    const char* name;
    const char* attempt;
    const char* block;
};

// An id has to fit varchar(12), which RECEIVE_SEND fills completely; the three texts have 50
// characters each.
const LockType kLockTypes[] = {
    {"DICT_EDIT", "Редактирование справочника", "редактировать справочник", "редактируется справочник"},
    {"DICT_UPDATE", "Обновление справочников", "обновлять справочники", "обновляются справочники"},
    {"CONNECT", "В системе", "запустить Талв", "запущен Талв"},
    {"ZELT_UPDATE", "Обновление системы", "обновить базу данных", "обновляется база данных"},
    {"RECEIVE_SEND", "Получение/Отправка документов", "отправить/получить документы",
     "происходит отправка/получение документов"},
    {"AUTO_IE", "Запуск Авто экспорта/импорта", "запустить Авто экспорт/импорт", "работает Авто экспорт/импорт"},
    {"DOC_EDIT", "Редактирование документа", "редактировать документ", "редактируется документ"},
};

// The first kind is the one attempted, the second the one that blocks it. A pair works in one
// direction only, so mutual exclusion takes two entries, as with CONNECT and ZELT_UPDATE. A kind
// paired with itself excludes a second holder; CONNECT has no such pair, so connections do not
// block one another.
const std::pair<const char*, const char*> kLockRelations[] = {
    {"CONNECT", "ZELT_UPDATE"},     {"ZELT_UPDATE", "CONNECT"},       {"ZELT_UPDATE", "ZELT_UPDATE"},
    {"DICT_EDIT", "DICT_UPDATE"},   {"DICT_UPDATE", "DICT_EDIT"},     {"DICT_UPDATE", "DICT_UPDATE"},
    {"DOC_EDIT", "DOC_EDIT"},       {"RECEIVE_SEND", "RECEIVE_SEND"}, {"RECEIVE_SEND", "AUTO_IE"},
    {"AUTO_IE", "RECEIVE_SEND"},    {"AUTO_IE", "AUTO_IE"},
};

// The order follows the foreign keys: lock_types is created before the tables that refer to it and
// filled before lock_rel, whose rows must name existing kinds on both sides.
void createLocks()
{
    ExecuteIfNotExists(QStringLiteral("create table lock_types (lock_type varchar(12) not null, name varchar(50), "
                                      "attempt_name varchar(50), block_name varchar(50), "
                                      "constraint pk_lock_types primary key (lock_type))"));
    ExecuteIfNotExists(QStringLiteral("create table lock_rel (attempt_lock varchar(12) not null, block_lock varchar(12) "
                                      "not null, constraint pk_lock_rel primary key (attempt_lock, block_lock))"));
    ExecuteIfNotExists(QStringLiteral("alter table lock_rel add constraint fk_lock_rel1 foreign key (attempt_lock) "
                                      "references lock_types (lock_type)"));
    ExecuteIfNotExists(QStringLiteral("alter table lock_rel add constraint fk_lock_rel2 foreign key (block_lock) "
                                      "references lock_types (lock_type)"));
    ExecuteIfNotExists(QStringLiteral("create table locks (lock_id varchar(36) not null, lock_type varchar(12), "
                                      "user_id integer, pc_name varchar(255), create_date timestamp(3), param varchar(255), "
                                      "constraint pk_locks primary key (lock_id))"));
    ExecuteIfNotExists(QStringLiteral("alter table locks add constraint fk_locks_lt foreign key (lock_type) references "
                                      "lock_types (lock_type)"));
    // Needs s_users to exist already with user_id as a unique key. A lock with a null user_id
    // passes the constraint.
    ExecuteIfNotExists(QStringLiteral("alter table locks add constraint fk_locks_u foreign key (user_id) references "
                                      "s_users (user_id)"));
    for (const LockType& t : kLockTypes)
        ExecuteInsertOrUpdate(QStringLiteral("insert into lock_types (lock_type, name, attempt_name, block_name) values "
                                             "(%1, %2, %3, %4)")
                                  .arg(StepLiteral(t.id), StepLiteral(t.name), StepLiteral(t.attempt), StepLiteral(t.block)),
                              QString());
    // A kind used in a pair but absent from kLockTypes would break the foreign keys here, unless
    // the table already held it.
    for (const auto& [attempt, block] : kLockRelations)
        ExecuteInsertOrUpdate(QStringLiteral("insert into lock_rel (attempt_lock, block_lock) values (%1, %2)")
                                  .arg(StepLiteral(attempt), StepLiteral(block)),
                              QString());
    // The values go in by position, as no columns are named: the code SHOWLOCKS first, then the
    // short name and the longer description.
    ExecuteInsertOrUpdate(QStringLiteral("insert into s_permissions values('SHOWLOCKS', %1, %2)")
                              .arg(StepLiteral("Снятие блокировок"), StepLiteral("Разрешение на аварийное снятие блокировок")),
                          QString());
}

} // namespace

// Rebuilding the certificates presupposes that the table exists, since its rows are copied out
// first. A repeated run copies a table that already has the new shape, so the full insert applies
// and the participant codes are kept.
ZELT_VERSION_STEP(69)
{
    SetSchemaVersion(QStringLiteral("69"), true);
    createRevocationLists();
    rebuildCertificates();
    RegisterConsentNotice();
    createLocks();
    UpdateDocSqlFromCatalogOrMarker(QStringLiteral("rep62_2_v1"));
    // Stored under the system id 'H42', unlike the 'SYS' settings of other versions, so a reader
    // of this setting has to ask for that id.
    ExecuteInsertOrUpdate(QStringLiteral("insert into control (systemid, varname, varvalue, description) values('H42', "
                                         "'EMIT_CODE', 'MC0081700000', %1)")
                              .arg(StepLiteral("Коды эмитентов для проверки счета получателя")),
                          QString());
}
