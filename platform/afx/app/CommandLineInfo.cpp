/*
 * Keeps the first plain argument as the file name; flags and later plain arguments are dropped.
 */
#include "platform/afx/app/CommandLineInfo.h"

void CCommandLineInfo::ParseParam(LPCWSTR param, BOOL flag, BOOL) {
    if (!flag && m_strFileName.IsEmpty()) m_strFileName = param;
}
