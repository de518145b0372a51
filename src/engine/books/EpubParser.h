#pragma once

// Parsers of the XML documents of an EPUB. Each returns false and sets error
// (with the line) on malformed XML; paths are resolved against the folder of
// the document they come from and refused when they leave the container.

#include "engine/books/EpubModel.h"

#include <QByteArray>

namespace engine {

// The bounds of every document of the package (container, package,
// navigation): at most kMaxPackageDocumentBytes, elements nested at most
// kMaxPackageDocumentDepth deep. False, with the reason, for one past them;
// a document that is not well-formed is left to its own parser.
constexpr qsizetype kMaxPackageDocumentBytes = 16 * 1024 * 1024;
constexpr int kMaxPackageDocumentDepth = 256;
bool withinPackageBounds(const QByteArray& xml, const QString& what, QString* error);

// META-INF/container.xml: the container path of the first package document.
bool parseContainer(const QByteArray& xml, QString* opfPath, QString* error);

// META-INF/encryption.xml: whether any resource is encrypted with something
// other than font obfuscation.
bool parseEncryption(const QByteArray& xml, bool* encrypted, QString* error);

// The package document: version, metadata, manifest, spine, guide, cover.
bool parsePackage(const QByteArray& xml, const QString& opfPath, EpubPackageInfo* info, QString* error);

// The EPUB 3 navigation document: toc, page-list and landmarks.
bool parseNavDocument(const QByteArray& xml, const QString& navPath, EpubPackageInfo* info, QString* error);

// The EPUB 2 NCX: navMap and pageList.
bool parseNcx(const QByteArray& xml, const QString& ncxPath, EpubPackageInfo* info, QString* error);

class HtmlTree;

// An XHTML content document: its plain text, anchors and figures. A document
// that is not well-formed XML is read by HTML rules; false only for one
// without any markup or with more text than allowed.
bool parseContentDocument(
    const QByteArray& xml, const QString& documentPath, EpubContentDocument* document, QString* error);

// The same from a document already read into a tree.
bool contentDocumentFromTree(
    const HtmlTree& tree, const QString& documentPath, EpubContentDocument* document, QString* error);

} // namespace engine
