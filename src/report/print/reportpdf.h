#pragma once

#include "model/timestamp.h"

#include <QByteArray>
#include <QPageSize>
#include <QString>

#include <vector>

class CToDoItem;

// The report of a print list as a PDF document, for files: 600 pixels per inch, the paper
// `paper`, and a quarter inch at every edge that a printer could not print on, so that the
// report sits on the file's pages as on printed paper. Answers false with `error` set when the
// document could not be made; `pdf` is then incomplete.
bool RenderReportPdf(const std::vector<CToDoItem*>& entries, CTimeStamp fromDate,
                     const QString& title, const QPageSize& paper, QByteArray& pdf,
                     QString* error = nullptr);
