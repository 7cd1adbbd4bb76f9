# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The tarvik authors
#
# The time of the commit that this source is, in seconds since 1970: git
# archive writes it in here (export-subst in .gitattributes), so that a
# source tarball carries it. In a git checkout it stays unfilled, and git
# itself is asked.
set(tarvik_commit_time "$Format:%ct$")
