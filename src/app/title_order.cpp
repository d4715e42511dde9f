/*
 * Orders tree nodes by their decoded titles in a locale's collation. The comparer from Less() asks
 * KeyOf for both nodes' sort keys, which are cached for the children of one parent at a time.
 */
#include "app/title_order.h"

#include "app/document_codec.h"

using vornell::TTreeNode;

TTitleOrder::TTitleOrder(const TDocumentCodec& codec, const QLocale& locale)
    : Codec(codec)
    , Collator(locale)
{
    Collator.setCaseSensitivity(Qt::CaseSensitive);
}

vornell::TTree::TTitleLess TTitleOrder::Less()
{
    // Compares siblings: a node with another parent clears the cache, and with it the key just
    // fetched. The comparer holds this object's address, so the object must outlive it.
    return
        [this](const TTreeNode& a, const TTreeNode& b) { return KeyOf(a).compare(KeyOf(b)) < 0; };
}

const QCollatorSortKey& TTitleOrder::KeyOf(const TTreeNode& node)
{
    // HaveKeys is needed because a null parent is a valid value of KeysParent.
    if (!HaveKeys || node.Parent() != KeysParent) {
        Keys.clear();
        KeysParent = node.Parent();
        HaveKeys = true;
    }
    auto found = Keys.find(&node);
    if (found == Keys.end())
        found = Keys.emplace(&node, Collator.sortKey(Codec.Decode(node.Text()))).first;
    return found->second;
}
