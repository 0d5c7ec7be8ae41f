#pragma once

// The subscription list 2LISTRU and the fourth sale agreements 2SELL4RU and
// 2SELL4CU of the transit documents: their codes, print forms, descriptors
// 85 to 87, pages, SQL texts, the third general agreement, the tables licence
// and trzt_SubscrList, the requisite codes of the agreements, the new form of
// trzt_contragents, the templates and the list view. Run by version 25.
void RegisterSubscriptionList();
