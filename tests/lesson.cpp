#include "lesson.h"
#include "lessonjson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtGlobal>

namespace Lesson {

namespace {

const QJsonObject &data()
{
    static const QJsonObject lesson = [] {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(QByteArray(lessonJson), &error);
        if (!document.isObject())
            qFatal("lesson.json: %s at %d", qPrintable(error.errorString()), error.offset);
        return document.object();
    }();
    return lesson;
}

QJsonValue value(const QJsonObject &object, const char *name)
{
    const QJsonValue found = object.value(QLatin1String(name));
    if (found.isUndefined())
        qFatal("lesson.json has no \"%s\"", name);
    return found;
}

QList<int> numbers(const QJsonValue &array)
{
    QList<int> list;
    for (const QJsonValue &item : array.toArray())
        list.append(item.toInt());
    return list;
}

Mark markNamed(const QString &name)
{
    if (name == QLatin1String("written"))
        return Mark::Written;
    if (name == QLatin1String("read"))
        return Mark::Read;
    if (name != QLatin1String("normal"))
        qFatal("lesson.json: no mark \"%s\"", qPrintable(name));
    return Mark::Normal;
}

Cell cell(const QJsonValue &pair)
{
    const QJsonArray array = pair.toArray();
    return {array.at(0).toString(), markNamed(array.at(1).toString())};
}

} // namespace

QString text(const char *name)
{
    return value(data(), name).toString();
}

QStringList texts(const char *name)
{
    QStringList list;
    for (const QJsonValue &item : value(data(), name).toArray())
        list.append(item.toString());
    return list;
}

TColor colour(const char *name)
{
    const QList<int> rgb = numbers(value(data(), name));
    Q_ASSERT(rgb.size() == 3);
    return TColor(rgb.at(0), rgb.at(1), rgb.at(2));
}

int number(const char *name)
{
    return value(data(), name).toInt();
}

QRect place(const char *name)
{
    const QList<int> rect = numbers(value(value(data(), "places").toObject(), name));
    Q_ASSERT(rect.size() == 4);
    return QRect(rect.at(0), rect.at(1), rect.at(2), rect.at(3));
}

QString buttons(const char *state)
{
    return value(value(data(), "buttons").toObject(), state).toString();
}

QString spoken(const char *name)
{
    return value(value(data(), "spoken").toObject(), name).toString();
}

QString filled(const QString &text, int drawnLast, const QList<int> &printed)
{
    QStringList numbers;
    for (int n : printed)
        numbers.append(QString::number(n));
    QString result = text;
    return result.replace(QLatin1String("{a}"), QString::number(drawnLast))
        .replace(QLatin1String("{printed}"), numbers.join(QLatin1Char(' ')))
        .replace(QLatin1String("{closingLine}"), closingLine);
}

const QList<Step> &manualRun()
{
    static const QList<Step> steps = [] {
        QList<Step> run;
        for (const QJsonValue &item : value(data(), "manualRun").toArray()) {
            const QJsonObject step = item.toObject();
            run.append({value(step, "press").toString(), value(step, "line").toInt(), numbers(value(step, "blue")),
                        cell(value(step, "i")), cell(value(step, "a")), value(step, "printed").toInt(),
                        value(step, "ended").toBool(),
                        buttons(qPrintable(value(step, "buttons").toString())), value(step, "says").toString()});
        }
        Q_ASSERT(!run.isEmpty());
        return run;
    }();
    return steps;
}

} // namespace Lesson
