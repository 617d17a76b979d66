/*
 * Turns SVG text into a flat list of shapes that tests can search by class or by group. One pass
 * over the XML keeps the current group's class and copies it into each shape as it starts; titles
 * are attached afterwards to the latest shape. Check wellFormed before relying on the list,
 * because a broken document still yields the shapes read up to the error.
 */
#pragma once

#include <QMap>
#include <QString>
#include <QXmlStreamReader>

#include <string>
#include <vector>

// An SVG document read back as a reader of it would: its shapes in document
// order, each with its attributes, its class, the class of the group it is in,
// and the text of its <title> (or, for <text>, its characters).
namespace tavo::chart::testing {

struct SvgShape {
    QString element;
    QString group; // the enclosing <g>'s class
    QMap<QString, QString> attributes;
    QString title;
    QString text;

    // Gives 0 for an attribute that is absent or not a plain number, such as 12px.
    double Number(const char* name) const { return attributes.value(QLatin1String(name)).toDouble(); }
    QString Class() const { return attributes.value(QStringLiteral("class")); }
};

struct SvgDocument {
    bool wellFormed = false;
    QString error;
    QMap<QString, QString> root; // the <svg> element's attributes
    std::vector<SvgShape> shapes;

    // Matches the whole class attribute, so a shape with two class names is not found by one of
    // them. Returns copies in document order.
    std::vector<SvgShape> OfClass(const QString& name) const
    {
        std::vector<SvgShape> found;
        for (const SvgShape& shape : shapes) {
            if (shape.Class() == name)
                found.push_back(shape);
        }
        return found;
    }
    std::vector<SvgShape> InGroup(const QString& name) const
    {
        std::vector<SvgShape> found;
        for (const SvgShape& shape : shapes) {
            if (shape.group == name)
                found.push_back(shape);
        }
        return found;
    }
};

inline SvgDocument ReadSvg(const std::string& bytes)
{
    SvgDocument document;
    QXmlStreamReader xml(QByteArray::fromStdString(bytes));
    QString group;
    // atEnd is also true after a parse error, so malformed input ends the loop.
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        // Only one group is remembered: any closing g leaves later shapes without a group until
        // the next one opens.
        if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("g"))
            group.clear();
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QString name = xml.name().toString();
        QMap<QString, QString> attributes;
        for (const QXmlStreamAttribute& attribute : xml.attributes())
            attributes.insert(attribute.qualifiedName().toString(), attribute.value().toString());
        if (name == QLatin1String("svg")) {
            document.root = attributes;
            // The reader does not list xmlns among the attributes, so the namespace is added under
            // a key of its own.
            document.root.insert(QStringLiteral("namespace"), xml.namespaceUri().toString());
        } else if (name == QLatin1String("g")) {
            group = attributes.value(QStringLiteral("class"));
        } else if (name == QLatin1String("title")) {
            // A shape is stored when its start tag is read, so a title nested in it finds it last
            // in the list. A title before any shape is dropped.
            if (!document.shapes.empty())
                document.shapes.back().title = xml.readElementText();
        } else {
            // Any other element lands here, including ones that draw nothing, such as defs or
            // style.
            SvgShape shape{name, group, attributes, {}, {}};
            // readElementText accepts characters only; a child element inside the text is reported
            // as an error and clears wellFormed.
            if (name == QLatin1String("text"))
                shape.text = xml.readElementText();
            document.shapes.push_back(shape);
        }
    }
    document.wellFormed = !xml.hasError();
    document.error = xml.errorString();
    return document;
}

} // namespace tavo::chart::testing
