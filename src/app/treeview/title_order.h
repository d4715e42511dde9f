// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tree/tree.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QLocale>

#include <optional>
#include <vector>

class TDocumentCodec;

// The order of titles when siblings are sorted: the user's locale's collation, case-sensitive,
// on the titles as the tree shows them.
class TTitleOrder
{
public:
    explicit TTitleOrder(const TDocumentCodec& codec, const QLocale& locale = QLocale());

    // The comparison for TTree::SortChildren; valid while this object lives.
    vornell::TTree::TTitleLess Less();
    int Compare(const QString& a, const QString& b) const { return Collator.compare(a, b); }

private:
    const QCollatorSortKey& KeyOf(const vornell::TTreeNode& node);

    const TDocumentCodec& Codec;
    QCollator Collator;
    // The sort keys of the siblings being sorted, by their places before the sort: a sort
    // compares within one list at a time, so the keys of one list are made once each and
    // dropped when the next list begins.
    const vornell::TTreeNode* KeysParent = nullptr;
    bool HaveKeys = false;
    std::vector<std::optional<QCollatorSortKey>> Keys;
};
