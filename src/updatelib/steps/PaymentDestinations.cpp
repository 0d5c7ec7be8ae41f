#include "updatelib/steps/PaymentDestinations.h"

#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/RegistrationSetSupport.h"
#include "updatelib/steps/StepSupport.h"

#include <QString>

void RebuildPaymentDestinations()
{
    for (const char* column : {"issuer_for_kind", "iss_for_kind"})
        DropColumn(QStringLiteral("range_bank_kinds"), QString::fromLatin1(column));
    ExecuteStatement(QStringLiteral("delete from range_bank_kinds"));
    ExecuteStatement(QStringLiteral("insert into range_bank_kinds (security_kind, destination) values ('1', '06'), ('2', '06'), "
                                    "('3', '06'), ('5', '06'), ('1', '12'), ('5', '12'), ('8', '09'), ('1', '07'), ('2', '07'), "
                                    "('5', '07')"));
    ExecuteStatement(QStringLiteral("update range_bank_kinds set in_use = 'Y' where in_use is null"));

    for (const char* column : {"allow_fix_date", "allow_korp_code", "allow_issuer", "allow_iss_type", "allow_iss", "allow_section",
                               "fill_add_info", "register_specif"})
        DropColumn(QStringLiteral("o_dest_types"), QString::fromLatin1(column));
    AddColumn(QStringLiteral("o_dest_types"), QStringLiteral("allow_currency varchar(1)"));
    ExecuteStatement(QStringLiteral("delete from o_dest_types"));
    struct Destination {
        const char* id;
        const char* name;
        const char* useDest;
        const char* onlyDepon;
        const char* unique;
        const char* depoAcc;
        const char* currency;
    };
    const Destination destinations[] = {
        {"BASE", "Основные БР", "Y", "3", "2", "N", "0"},
        {"06", "Для выплаты доходов по цб (постоянно действ. реквизиты)", "Y", "1", "1", "Y", "0"},
        {"11", "Для расчетного РЕПО", "Y", "2", "4", "Y", "1"},
        {"09", "Для выплаты доходов по ГКО/ОФЗ (постоянно действ. реквизиты)", "N", "3", "3", "Y", "1"},
        {"07", "Для выплаты доходов по цб (по конкретной выплате)", "Y", "1", "1", "N", "1"},
        {"10", "Для приема/снятия ценных бумаг на условиях DVP", "Y", "2", "4", "Y", "2"},
    };
    for (const Destination& d : destinations)
        ExecuteStatement(QStringLiteral("insert into o_dest_types (dest_type_id, destination_name, use_dest, allow_only_depon, "
                                        "unique_property, allow_depo_acc, allow_currency) values (%1, %2, %3, %4, %5, %6, %7)")
                             .arg(StepLiteral(d.id), StepLiteral(d.name), StepLiteral(d.useDest), StepLiteral(d.onlyDepon),
                                  StepLiteral(d.unique), StepLiteral(d.depoAcc), StepLiteral(d.currency)));

    const std::pair<const char*, const char*> currencies[] = {{"USD", "09"}, {"RUB", "BASE"}, {"USD", "BASE"}, {"EUR", "BASE"}};
    for (const auto& [currency, destination] : currencies)
        InsertRowUnlessPresent(QStringLiteral("range_bank_cur"), {QStringLiteral("currency_code"), QStringLiteral("destination")},
                               {StepLiteral(currency), StepLiteral(destination)}, 2);
}
