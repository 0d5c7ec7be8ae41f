/*
 * Holds the fixed table lists that describe where the rows of a repository message are stored.
 * Each list is a function-local static, built on the first call and handed out by constant
 * reference, so callers share one copy that stays valid while the program runs.
 */
#include "documents/lookups/RepozitTables.h"

const QStringList& RpzDocTables()
{
    // The sequence matters to callers that delete rows in list order, so a new table needs a
    // considered place and not just the end. The names are plain literals and can go into a
    // statement's text, where a table name cannot be bound.
    static const QStringList tables = {
        QStringLiteral("rpz_persons"),
        QStringLiteral("rpz_declaration_dtls"),
        QStringLiteral("rpz_prices"),
        QStringLiteral("rpz_baseassetinbasket"),
        QStringLiteral("rpz_change_rates"),
        QStringLiteral("rpz_settlements"),
        QStringLiteral("rpz_settlement_amounts"),
        QStringLiteral("rpz_deals"),
        QStringLiteral("rpz_clearinfogroups"),
        QStringLiteral("rpz_margins"),
        QStringLiteral("rpz_clear_info_off_markets"),
        QStringLiteral("rpz_clear_off_market_agrees"),
        QStringLiteral("rpz_clear_off_market_deals"),
        QStringLiteral("rpz_payments"),
        QStringLiteral("rpz_ma_reg_request"),
        QStringLiteral("rpz_repo_request"),
        QStringLiteral("rpz_swapcurrency_request"),
        QStringLiteral("rpz_clt_ma_trade_status_advice"),
        QStringLiteral("rpz_ma_trade_statement_request"),
        QStringLiteral("rpz_clear_off_market"),
        QStringLiteral("repozit_docs"),
        QStringLiteral("rpz_contract_info_list"),
        QStringLiteral("rpz_liability_party_money"),
        QStringLiteral("rpz_liability_party_baseasset"),
    };
    return tables;
}

const QStringList& RpzSingleRowTables()
{
    // Together with RpzDetailTables this does not make up RpzDocTables:
    // rpz_clear_info_off_markets, rpz_clear_off_market_agrees and rpz_clear_off_market_deals stand
    // only in the full list. Code that must reach every table has to walk RpzDocTables.
    static const QStringList tables = {
        QStringLiteral("repozit_docs"),
        QStringLiteral("rpz_ma_reg_request"),
        QStringLiteral("rpz_repo_request"),
        QStringLiteral("rpz_declaration_dtls"),
        QStringLiteral("rpz_deals"),
        QStringLiteral("rpz_clearinfogroups"),
        QStringLiteral("rpz_margins"),
        QStringLiteral("rpz_swapcurrency_request"),
        QStringLiteral("rpz_clt_ma_trade_status_advice"),
        QStringLiteral("rpz_ma_trade_statement_request"),
        QStringLiteral("rpz_clear_off_market"),
        QStringLiteral("rpz_contract_info_list"),
    };
    return tables;
}

const std::vector<TRpzDetailDocTableInfoRec>& RpzDetailTables()
{
    // The key column and the counter are spelled out because neither follows from the table name
    // by a rule: rpz_liability_party_money has the key money_id and the counter
    // RPZ_LIABILITY_MONEY_ID, and rpz_baseassetinbasket has baseasset_id and RPZ_BASE_ASSET_ID.
    static const std::vector<TRpzDetailDocTableInfoRec> tables = {
        {QStringLiteral("rpz_persons"), QStringLiteral("person_id"), QStringLiteral("RPZ_PERSON_ID")},
        {QStringLiteral("rpz_baseassetinbasket"), QStringLiteral("baseasset_id"), QStringLiteral("RPZ_BASE_ASSET_ID")},
        {QStringLiteral("rpz_prices"), QStringLiteral("price_id"), QStringLiteral("RPZ_PRICE_ID")},
        {QStringLiteral("rpz_change_rates"), QStringLiteral("change_rate_id"), QStringLiteral("RPZ_CHANGE_RATE_ID")},
        {QStringLiteral("rpz_settlements"), QStringLiteral("settlement_id"), QStringLiteral("RPZ_SETTLEMENT_ID")},
        {QStringLiteral("rpz_payments"), QStringLiteral("payment_id"), QStringLiteral("RPZ_PAYMENT_ID")},
        {QStringLiteral("rpz_settlement_amounts"), QStringLiteral("settlement_amount_id"),
         QStringLiteral("RPZ_SETTLEMENT_AMOUNT_ID")},
        {QStringLiteral("rpz_liability_party_money"), QStringLiteral("money_id"), QStringLiteral("RPZ_LIABILITY_MONEY_ID")},
        {QStringLiteral("rpz_liability_party_baseasset"), QStringLiteral("asset_id"),
         QStringLiteral("RPZ_LIABILITY_ASSET_ID")},
    };
    return tables;
}
