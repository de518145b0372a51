/*
 * Checks CSS selector parsing, matching and specificity against small parsed documents. matchedIds
 * joins the pieces: it parses a selector, builds an index over the tree and walks the nodes in
 * order, collecting ids. The first test compares those lists with a table of selectors, the second
 * checks the specificity number and the pseudo-element of parsed selectors, and the last runs a
 * long selector over a deep tree.
 */
#include "engine/pageview/css/Selector.h"
#include "engine/books/HtmlTree.h"

#include <gtest/gtest.h>

using engine::HtmlTree;
using engine::css::ElementIndex;
using engine::css::PseudoElement;
using engine::css::Selector;

namespace {

const char* const kDocument = R"(<?xml version="1.0" encoding="UTF-8"?>
<html xmlns="http://www.w3.org/1999/xhtml" xmlns:epub="http://www.idpf.org/2007/ops"><body>
<nav id="bar" class="site nav" epub:type="toc"><ul><li id="a" lang="en-GB">A</li><li id="b" class="x">B</li><li id="c" data-k="pre-mid-post">C</li></ul></nav>
<div class="chapter"><p id="p1">One</p><p id="p2" class="note wide">Two</p><blockquote><p id="p3">Three</p></blockquote></div>
</body></html>)";

// The ids of the elements a selector matches, in document order.
QStringList matchedIds(const HtmlTree& tree, const QString& selector)
{
    const auto parsed = Selector::parse(selector);
    // A selector that cannot be parsed gives a marker entry, so the table can tell it from one
    // that parses and matches nothing, which gives an empty list.
    if (!parsed)
        return { QStringLiteral("<unread>") };
    const ElementIndex index(tree);
    QStringList ids;
    // A matching element adds an entry even when it has no id, so a wrong match on the ul or the
    // blockquote would still lengthen the list and fail the comparison.
    for (int i = 0; i < tree.size(); ++i)
        if (tree.node(i).isElement() && parsed->matches(index, i))
            ids.push_back(tree.node(i).attribute(u"id"));
    return ids;
}

} // namespace

TEST(CssSelector, MatchesTheElementsABrowserWould)
{
    const HtmlTree tree = HtmlTree::parse(kDocument);
    struct Case {
        const char* selector;
        QStringList ids;
    };
    // Some empty rows are near misses: "nav > li" fails because the ul stands between the two, and
    // [class=nav] compares the whole value "site nav" where [class~=nav] looks for one word in it.
    const std::vector<Case> cases = {
        { "li", { "a", "b", "c" } },
        { "#b", { "b" } },
        { ".x", { "b" } },
        { "li.x", { "b" } },
        { "p.note.wide", { "p2" } },
        { "p.note.narrow", {} },
        { "*#p1", { "p1" } },
        { "nav li", { "a", "b", "c" } },
        { "nav > li", {} },
        { "ul > li:first-child", { "a" } },
        { "li:last-child", { "c" } },
        { "#p1 + p", { "p2" } },
        { "#p1 ~ blockquote p", { "p3" } },
        { "div > p", { "p1", "p2" } },
        { "div p", { "p1", "p2", "p3" } },
        { "li:not(.x)", { "a", "c" } },
        { "p:not(#p1):not(#p3)", { "p2" } },
        { "[lang]", { "a" } },
        { "[lang|=en]", { "a" } },
        { "[class~=nav]", { "bar" } },
        { "[class=nav]", {} },
        { "[data-k^=pre]", { "c" } },
        { "[data-k$=post]", { "c" } },
        { "[data-k*=mid]", { "c" } },
        { "[data-k*=MID i]", { "c" } },
        { "nav[epub|type~=toc]", { "bar" } },
        // A pseudo-element's selector matches its element; the cascade
        // keeps its rules apart.
        { "li::before", { "a", "b", "c" } },
        { "li:not(.x):after", { "a", "c" } },
        { "li::before span", { "<unread>" } },
        { "li::first-line", { "<unread>" } },
        { "li:not(::before)", { "<unread>" } },
        { "li:hover", { "<unread>" } },
        { "li >", { "<unread>" } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(matchedIds(tree, QString::fromUtf8(c.selector)), c.ids) << c.selector;
}

TEST(CssSelector, SpecificityCountsIdsClassesAndTypes)
{
    struct Case {
        const char* selector;
        int specificity;
    };
    // An id weighs 10000, a class, attribute or pseudo-class 100, and a type or pseudo-element 1,
    // so "#x .a p" gives 10000 + 100 + 1 = 10101. :not() adds only the weight of its argument:
    // p:not(.a) is 1 + 100.
    for (const Case& c : std::vector<Case> { { "p", 1 }, { "div p", 2 }, { ".a", 100 }, { "p.a", 101 },
             { "#x", 10000 }, { "#x .a p", 10101 }, { "li:first-child", 101 }, { "[href]", 100 },
             { "p:not(.a)", 101 }, { "*", 0 }, { "li::before", 2 }, { ".a:after", 101 } }) {
        const auto parsed = Selector::parse(QString::fromUtf8(c.selector));
        ASSERT_TRUE(parsed) << c.selector;
        EXPECT_EQ(parsed->specificity(), c.specificity) << c.selector;
    }
    EXPECT_EQ(Selector::parse(u"li::before")->pseudoElement(), PseudoElement::Before);
    EXPECT_EQ(Selector::parse(u"li:after")->pseudoElement(), PseudoElement::After);
    EXPECT_EQ(Selector::parse(u"li")->pseudoElement(), PseudoElement::None);
}

TEST(CssSelector, AHostileChainOverADeepTreeEndsQuickly)
{
    // 250 nested divs and a selector of 30 descendant steps that fails only
    // at its far end: every ancestor is a candidate for every step.
    QByteArray doc = "<html><body>";
    for (int i = 0; i < 250; ++i)
        doc += "<div>";
    doc += "<p id=\"deep\">x</p>";
    for (int i = 0; i < 250; ++i)
        doc += "</div>";
    doc += "</body></html>";
    const HtmlTree tree = HtmlTree::parse(doc);
    // The document has no section element, so the leftmost step cannot match. A matcher that
    // retried every placement of the 30 div steps among the 250 divs would face an astronomical
    // number of combinations before it could report no match.
    QString selector = QStringLiteral("section");
    for (int i = 0; i < 30; ++i)
        selector += QStringLiteral(" div");
    selector += QStringLiteral(" p");
    EXPECT_TRUE(matchedIds(tree, selector).isEmpty());
}
