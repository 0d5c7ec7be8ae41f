#pragma once

// The tables of settlement REPO (credit with securities collateral through the
// depository): the deal request, the deal statuses and the deal document, then
// the participant's questionnaire, the securities of a deal, the deal types,
// the REPO flag of orders 16/10 and 16/2, p_docs_info_add and v_order_request.

// The deal request, statuses and deal tables, each when missing; an older deal
// table gets the client-state columns and loses cancel_reason; the old table
// rc_doc_repo goes.
void CreateSettlementRepoDealTables();

// The questionnaire tables, the securities of a deal (the deal's own
// debi_sec_code and debi_sec_qty move there and the two columns go), the
// collateral and deal-type columns of the deal, part_exec of the request, the
// flag auto_borr of order10 and order170, the routine p_docs_info_add and the
// view v_order_request. Each part is made only when missing.
void InstallSettlementRepoQuestionnaire();
