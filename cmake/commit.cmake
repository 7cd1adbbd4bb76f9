# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The tarvik authors
#
# The commit that this source is: its time, in seconds since 1970, and its
# hash. git archive writes them in here (export-subst in .gitattributes),
# so that a source tarball carries them. In a git checkout they stay
# unfilled, and git itself is asked.
set(tarvik_commit_time "$Format:%ct$")
set(tarvik_commit "$Format:%H$")
