#pragma once

// qpdf's headers as the PDF reader uses them, all through here. qpdf's JSON.hh
// is left out: clang 14 cannot compile it as C++20 (a std::vector of a class
// still being defined), and the reader uses none of qpdf's JSON; the headers
// only declare functions that return it, for which the name is enough.
#ifndef JSON_HH
#define JSON_HH
class JSON;
#endif

#include <qpdf/Constants.h>
#include <qpdf/InputSource.hh>
#include <qpdf/Pipeline.hh>
#include <qpdf/Pl_Discard.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFLogger.hh>
#include <qpdf/QPDFObjectHandle.hh>
