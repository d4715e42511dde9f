// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/treeview/title_order.h"

#include "app/text/document_codec.h"

using vornell::TTreeNode;

// Orders sibling titles by collation sort keys, each decoded and built when its node is first
// compared and kept until a node with another parent comes up.
TTitleOrder::TTitleOrder(const TDocumentCodec& codec, const QLocale& locale)
    : Codec(codec)
    , Collator(locale)
{
    Collator.setCaseSensitivity(Qt::CaseSensitive);
}

vornell::TTree::TTitleLess TTitleOrder::Less()
{
    return
        [this](const TTreeNode& a, const TTreeNode& b) { return KeyOf(a).compare(KeyOf(b)) < 0; };
}

const QCollatorSortKey& TTitleOrder::KeyOf(const TTreeNode& node)
{
    // Top-level nodes have a null parent, the value KeysParent starts with, so HaveKeys tells an
    // unfilled cache from theirs.
    if (!HaveKeys || node.Parent() != KeysParent) {
        Keys.clear();
        KeysParent = node.Parent();
        HaveKeys = true;
    }
    const std::size_t place = node.Index();
    if (place >= Keys.size())
        Keys.resize(place + 1);
    std::optional<QCollatorSortKey>& key = Keys[place];
    if (!key)
        key.emplace(Collator.sortKey(Codec.Decode(node.Text())));
    return *key;
}
