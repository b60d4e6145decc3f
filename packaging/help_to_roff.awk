# Turns a program's --help text into a manual page, so that the page never drifts from the
# program. Variables: name, section, version, summary, see_also (pages "name(N)", blank
# between).
#   first line          "Usage: NAME ARGS"                -> NAME and SYNOPSIS
#   text up to options  paragraphs                        -> DESCRIPTION
#   "Heading:"          a group of options                -> OPTIONS, one sub-section each
#   "  -x, --long ARG   what it does" and indented lines  -> one tagged paragraph per option
#   text after options  paragraphs                        -> NOTES

function escape(s) {
    gsub(/\\/, "\\e", s)
    return s
}

# Hyphens in option words are minus signs: a reader copies them into a shell.
function minus(s,    n, i, w, out) {
    n = split(s, w, " ")
    out = ""
    for (i = 1; i <= n; i++) {
        if (w[i] ~ /^[(]?-/)
            gsub(/-/, "\\-", w[i])
        out = out (i > 1 ? " " : "") w[i]
    }
    return out
}

function text(s) {
    s = minus(escape(s))
    if (s ~ /^[.']/)
        s = "\\&" s
    return s
}

function trim(s) {
    sub(/^ +/, "", s)
    sub(/ +$/, "", s)
    return s
}

BEGIN {
    if (section == "")
        section = 1
    printf ".TH %s %s \"\" \"%s %s\" \"User Commands\"\n", toupper(name), section, name, version
    printf ".SH NAME\n%s \\- %s\n", name, summary
    part = "start"
}

part == "start" {
    line = $0
    sub(/^Usage: */, "", line)
    sub(/^[^ ]+ */, "", line)
    printf ".SH SYNOPSIS\n.B %s\n", name
    if (line != "")
        print text(line)
    print ".SH DESCRIPTION"
    part = "description"
    next
}

/^ *$/ {
    blank = 1
    next
}

/^[^ ].*:$/ {
    if (part != "options")
        print ".SH OPTIONS"
    part = "options"
    heading = $0
    sub(/:$/, "", heading)
    print ".SS " text(heading)
    blank = 0
    next
}

/^  -/ {
    usage = substr($0, 3)
    what = ""
    gap = index(usage, "  ")
    if (gap > 0) {
        what = trim(substr(usage, gap))
        usage = substr(usage, 1, gap - 1)
    }
    print ".TP"
    print ".B " text(usage)
    if (what != "")
        print text(what)
    blank = 0
    next
}

/^   / {
    print text(trim($0))
    blank = 0
    next
}

{
    if (part == "options") {
        print ".SH NOTES"
        part = "notes"
    } else if (blank) {
        print ".PP"
    }
    print text($0)
    blank = 0
}

END {
    n = split(see_also, pages, " ")
    if (n > 0)
        print ".SH SEE ALSO"
    for (i = 1; i <= n; i++) {
        page = pages[i]
        sub(/[(]/, " (", page)
        printf ".BR %s%s\n", page, (i < n ? "," : "")
    }
}
