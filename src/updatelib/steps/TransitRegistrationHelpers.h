#pragma once

#include <QString>

// Small registration routines that the transit-document steps of versions 25
// to 41 share.

// Gives the transit category its seven list columns (date, number, state,
// counterparty, delivery time, document type and its name), each unless the
// category has that field already.
void AddTransitDocListColumnsWithType(int docCategoryId);

// Binds the descriptor to the XML template of that name in its version 1. The
// template must be stored first; without it the descriptor is left unbound.
void SetDescriptorXmlTemplateV1(const QString& templateName, int orderDescId);
