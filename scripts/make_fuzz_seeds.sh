#!/usr/bin/env bash
# Writes the seed corpora of the fuzz targets (tests/fuzz/corpus/<target>/)
# from the test fixtures and from small traces of the generator.
#
#   scripts/make_fuzz_seeds.sh TRACEGEN
#
# Seeds are cut to a few KB each, but for a few of hundreds of KB (long
# traces, deep nesting); load_fuzz seeds begin with the byte that picks their
# reader's row of the reader table.
set -euo pipefail
gen=${1:?path of sorvane-tracegen}
root=$(cd "$(dirname "$0")/.." && pwd)
out=$root/tests/fuzz/corpus
data=$root/tests/data
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
max=6144

# cut FILE: the first lines of FILE that fit in $max bytes.
cut_text() { head -c "$max" "$1" | sed '$d'; }

# load seeds: row byte, then the file's head.
load_seed() { # ROW NAME FILE [binary]
  local dir=$out/load_fuzz
  mkdir -p "$dir"
  { printf "\\$(printf '%03o' "$1")"; if [ "${4:-}" = binary ]; then head -c "$max" "$3"; else cut_text "$3"; fi; } >"$dir/$2"
}
text_seed() { # TARGET NAME FILE
  mkdir -p "$out/$1"
  cut_text "$3" >"$out/$1/$2"
}

rm -rf "$out"
mkdir -p "$out"

# Generated traces, small.
"$gen" sdi --kind 1 --size-mb 1 --seed 1 "$tmp/sdi1.txt" >/dev/null
"$gen" sdi --kind 2 --size-mb 1 --seed 2 "$tmp/sdi2.txt" >/dev/null
"$gen" sdi --kind 1 --size-mb 1 --seed 3 --full-cdr --crlf "$tmp/sdi1_crlf.txt" >/dev/null
"$gen" sdi --kind 1 --size-mb 1 --seed 4 --hostile open-dump "$tmp/sdi_open.txt" >/dev/null
"$gen" sdl --size-mb 1 --seed 1 "$tmp/sdl.txt" >/dev/null
"$gen" sdl --size-mb 1 --seed 2 --no-header "$tmp/sdl_nohead.txt" >/dev/null
"$gen" sdl --size-mb 1 --seed 3 --hostile backhaul-group "$tmp/sdl_backhaul.txt" >/dev/null
"$gen" ios --size-mb 1 --seed 1 "$tmp/ios.log" >/dev/null
"$gen" ios-event --size-mb 1 --seed 1 "$tmp/ios_event.bin" >/dev/null
"$gen" pcap --size-mb 1 --seed 1 "$tmp/le.pcap" >/dev/null
"$gen" pcap --size-mb 1 --seed 2 --big-endian "$tmp/be.pcap" >/dev/null
"$gen" jabber --size-mb 1 --seed 1 "$tmp/jabber.log" >/dev/null
"$gen" synergy --size-mb 1 --seed 1 "$tmp/synergy.log" >/dev/null
"$gen" mpp --size-mb 1 --seed 1 "$tmp/mpp.log" >/dev/null
"$gen" cms --size-mb 1 --seed 1 "$tmp/cms.log" >/dev/null
"$gen" cdr --lines 6 --seed 1 "$tmp/cdr.txt" >/dev/null
"$gen" cdr --lines 4 --seed 2 --crlf "$tmp/cdr_crlf.txt" >/dev/null
"$gen" cdr --lines 4 --seed 3 --gzip "$tmp/cdr.gz" >/dev/null
"$gen" sdl --size-mb 1 --seed 5 --gzip "$tmp/sdl.gz" >/dev/null
"$gen" webex-cp --size-mb 1 --seed 6 "$tmp/webex_cp.log" >/dev/null

# nested N: N arrays, one in the other.
nested() { head -c "$1" /dev/zero | tr '\0' '['; head -c "$1" /dev/zero | tr '\0' ']'; }
# The longest seeds: the first lines of FILE that fit in BYTES.
cut_long() { head -c "$2" "$1" | sed '$d'; }

# load_fuzz: the row of each reader (the order of the reader table).
load_seed 0 sdi1_gen "$tmp/sdi1.txt"
load_seed 0 sdi1_crlf_gen "$tmp/sdi1_crlf.txt"
load_seed 0 sdi1_open_dump_gen "$tmp/sdi_open.txt"
load_seed 0 sdi1_fixture "$data/sdi/kind1_all.txt"
load_seed 0 callflow_h323_pri "$data/callflow/h323_pri_call.txt"
load_seed 0 callflow_sccp "$data/callflow/sccp_call.txt"
load_seed 0 callflow_sip_reinvite "$data/callflow/sip_reinvite_call.txt"
load_seed 1 sdi2_gen "$tmp/sdi2.txt"
load_seed 1 sdi2_fixture "$data/sdi/kind2_header.txt"
load_seed 2 sdl_gen "$tmp/sdl.txt"
load_seed 2 sdl_no_header_gen "$tmp/sdl_nohead.txt"
load_seed 2 sdl_backhaul_gen "$tmp/sdl_backhaul.txt"
for f in "$data"/sdl/*.txt; do load_seed 2 "sdl_$(basename "$f" .txt)" "$f"; done
load_seed 3 ios_gen "$tmp/ios.log"
load_seed 4 ios_event_gen "$tmp/ios_event.bin" binary
load_seed 5 vcs "$data/servers/vcs.log"
load_seed 6 tahoe "$data/webex/tahoe.log"
load_seed 7 cusp_trace "$data/servers/cusp_trace.log"
load_seed 7 cms_gen "$tmp/cms.log"
load_seed 8 pcap_le_gen "$tmp/le.pcap" binary
load_seed 9 pcap_be_gen "$tmp/be.pcap" binary
load_seed 10 jabber_gen "$tmp/jabber.log"
load_seed 10 jabber_fixture "$data/clients/jabber_csf.log"
load_seed 11 tps "$data/servers/tps.xml"
load_seed 12 tropo "$data/servers/tropo.log"
load_seed 13 synergy_gen "$tmp/synergy.log"
load_seed 13 synergy_fixture "$data/phones/synergy_lite.log"
printf 'x | info     | siptransp    | sipx2: [start]\nx | info     | siptransp    | sipx2: [Mar  1 10:00:00.000: //1/A/SIP/Msg/ccsipDisplayMsg:\nSent: SIP UDP message from 10.0.0.1:5060 to 10.0.0.2:5060\nBYE sip:a@10.0.0.2 SIP/2.0\nCall-ID: cam-1\nCSeq: 2 BYE\n' >"$tmp/camelot.log"
load_seed 14 camelot "$tmp/camelot.log"
load_seed 15 cusp_log "$data/servers/cusp_log.log"
load_seed 15 cusp_sentences "$data/servers/cusp_sentences.log"
load_seed 16 cloud_proxy "$data/webex/cloud_proxy.log"
load_seed 17 mpp_gen "$tmp/mpp.log"
load_seed 17 mpp_fixture "$data/phones/mpp_phone.log"
load_seed 18 webex_app "$data/webex/webex_app.log"
printf 'UserName={!u1!}=alice\nDeviceName={!d1!}=SEP001122334455\n' >"$tmp/callenv.dat"
load_seed 19 calling_environment "$tmp/callenv.dat"
load_seed 20 broadworks "$data/servers/broadworks.log"
load_seed 20 broadworks_as "$data/servers/broadworks_as.log"
# Hundreds of KB: a long trace, and a cloud-proxy event of 300 KB of nesting.
{ printf '\002'; cut_long "$tmp/sdl.txt" 307200; } >"$out/load_fuzz/sdl_gen_300k"
{ printf '\020'; cut_long "$tmp/webex_cp.log" 204800; } >"$out/load_fuzz/webex_cp_gen_200k"
{
  printf '\020'; head -n 2 "$data/webex/cloud_proxy.log"
  printf 'SAEVENT {"ts":1,"type":"ProtocolEvents","id":"CloudproxyEvent","level":"info","dataParam":'
  nested 150000; printf '}\n'; tail -n +3 "$data/webex/cloud_proxy.log"
} >"$out/load_fuzz/cloud_proxy_deep_event"

# load_split_fuzz: traces that read alike whole and in pieces (first byte:
# the number of pieces).
mkdir -p "$out/load_split_fuzz"
for f in sdi1_gen sdi2_gen sdi1_fixture sdl_gen sdl_no_header_gen ios_event_gen vcs tahoe \
  cusp_trace pcap_le_gen jabber_gen cloud_proxy webex_app broadworks callflow_sccp; do
  cp "$out/load_fuzz/$f" "$out/load_split_fuzz/$f"
done
{ printf '\001'; cut_long "$tmp/sdi1.txt" 204800; } >"$out/load_split_fuzz/sdi1_gen_200k"

# detect_fuzz: a text of each kind (first byte: the name, 0 a trace name).
mkdir -p "$out/detect_fuzz"
for f in "$out"/load_fuzz/*; do
  { printf '\000'; head -c 2049 "$f" | tail -c +2; } >"$out/detect_fuzz/$(basename "$f")"
done
{ printf '\001'; cat "$tmp/callenv.dat"; } >"$out/detect_fuzz/calling_environment_name"
{ printf '\000'; head -c 1024 "$tmp/sdl.gz"; } >"$out/detect_fuzz/sdl_gzip_gen"

# paste_fuzz: trace texts as pasted.
mkdir -p "$out/paste_fuzz"
for f in sdi1_fixture sdi2_fixture sdl_sdl_all jabber_fixture vcs tahoe webex_app mpp_fixture; do
  head -c 3073 "$out/load_fuzz/$f" | tail -c +2 >"$out/paste_fuzz/$f"
done
printf '03/14/2011 10:00:00.100 CCM|SIPTcp - wait_SdlReadRsp: Incoming SIP TCP message from 10.4.4.4 on port 5060 index 7 with 400 bytes:\n[1,NET]\nINVITE sip:2000@10.1.1.10:5060 SIP/2.0\nCall-ID: caf\xc3\xa9-1\n\n' >"$out/paste_fuzz/utf8_sdi"

# cdr_import_fuzz: first byte 0 (the machine's zone) or odd (a stated offset).
mkdir -p "$out/cdr_import_fuzz"
{ printf '\000'; cut_text "$tmp/cdr.txt"; } >"$out/cdr_import_fuzz/cdr_gen"
{ printf '\201'; cut_text "$tmp/cdr_crlf.txt"; } >"$out/cdr_import_fuzz/cdr_crlf_gen_offset"
{ printf '\000'; cat "$tmp/cdr.gz"; } >"$out/cdr_import_fuzz/cdr_gzip_gen"

# qsigtool_fuzz: hex lines of Facility elements and the end of the protocol.
mkdir -p "$out/qsigtool_fuzz"
printf '1C 0E 91 A1 0B 02 01 01 02 01 00 30 03 80 01 01\nquit\n' >"$out/qsigtool_fuzz/facility_invoke"
printf '1c1291a10f020101020100300780003081008200\n\n1C 05 91 A2 03 02 01 01\n' >"$out/qsigtool_fuzz/facility_result"
printf '1C 08 9F A1 05 02 01 07 06 00\nzz\n' >"$out/qsigtool_fuzz/odd_protocol"

# filter_set_fuzz: filter-set files.
mkdir -p "$out/filter_set_fuzz"
line() { # CALLREF IP TEXT
  printf '{"FilterByCallref":%s,"FilterByCorrelationTag":false,"FilterByDirection":false,' "$1"
  printf '"FilterByIPAddress":true,"FilterByMessageType":false,"FilterByNodeId":false,'
  printf '"FilterByProtocol":false,"FilterBySipCallId":false,"FilterBySipFromTag":false,'
  printf '"FilterByTCPHandle":false,"FilterByTimestamp":false,"FilterBySipSessionId":false,'
  printf '"UseFilterText":true,"CallRefValue":18,"CallRefText":"0x12","IPAddress":"%s",' "$2"
  printf '"Protocol":"SIP","Direction":"In","MessageType":"INVITE","FilterText":"%s",' "$3"
  printf '"tcpHandle":"","SipCallId":"a@b","SipFromTag":"","NodeId":"CM-A","SipSessionId":"",'
  printf '"TimestampStart":0,"TimestampEnd":1300000000000,"correlationTag":""}'
}
{ printf '{"filterDataArray":['; line true 10.0.0.1 BYE; printf ','; line false 10.0.0.2 'caf\\u00e9'; printf '],"filterDataVersion":1}'; } >"$out/filter_set_fuzz/two_lines"
printf '{"filterDataArray":[],"filterDataVersion":1}' >"$out/filter_set_fuzz/empty"
{ printf '{"x":'; nested 254; printf ',"filterDataArray":[],"filterDataVersion":1}'; } >"$out/filter_set_fuzz/deep_at_bound"
{ printf '{"filterDataArray":[],"x":'; nested 200000; printf '}'; } >"$out/filter_set_fuzz/deep_400k"

# alias_fuzz: alias files.
mkdir -p "$out/alias_fuzz"
printf '{\n  "aliases": [\n    {\n      "address": "10.0.0.1",\n      "description": "Gateway A",\n      "typed": true\n    },\n    {\n      "address": "fe80::1",\n      "description": "Phone \\u00e9",\n      "typed": false\n    },\n    {\n      "address": "cucm-pub",\n      "description": "Publisher",\n      "typed": true\n    }\n  ]\n}\n' >"$out/alias_fuzz/three_aliases"
printf '{"aliases":[]}' >"$out/alias_fuzz/empty"
{ printf '{"aliases":[{"address":"10.0.0.1","description":"x","extra":'; nested 253; printf '}]}'; } >"$out/alias_fuzz/deep_at_bound"
{ printf '{"aliases":[],"x":'; nested 200000; printf '}'; } >"$out/alias_fuzz/deep_400k"

# preferences_fuzz: preferences files.
mkdir -p "$out/preferences_fuzz"
printf '{\n  "GMTHourOffset": "-05",\n  "GMTMinuteOffset": "30",\n  "SortWithTimezone": false,\n  "RemoveDuplicateMessageInMsd": true,\n  "EulaAccepted": true\n}\n' >"$out/preferences_fuzz/all_keys"
printf '{"GMTHourOffset": 5, "SortWithTimezone": "yes"}' >"$out/preferences_fuzz/wrong_types"
printf '[1,2]' >"$out/preferences_fuzz/not_object"
{ printf '{"Window":'; nested 255; printf '}'; } >"$out/preferences_fuzz/deep_at_bound"
{ printf '{"Window":'; nested 100000; printf '}'; } >"$out/preferences_fuzz/deep_200k"

# saves_fuzz: bytes that the target turns into values (any bytes will do).
mkdir -p "$out/saves_fuzz"
printf '\001\010\002GMTHourOffset+05\377\377\003Window\006\004\001\002' >"$out/saves_fuzz/preferences"
printf '\000\005\001\000\001\001\000\00110.0.0.1\377INVITE\377caf\303\251\377' >"$out/saves_fuzz/filter_lines"

# update_feed_fuzz: feeds.
mkdir -p "$out/update_feed_fuzz"
printf '<?xml version="1.0"?><rss xmlns:sparkle="http://x/sparkle"><channel><item><title>16</title><sparkle:releaseNotesLink xml:lang="en">https://h/notes-en</sparkle:releaseNotesLink><sparkle:releaseNotesLink>https://h/notes</sparkle:releaseNotesLink><enclosure sparkle:shortVersionString="16.0.1" urlWin64="https://h/s-16.exe" lengthWin64="10" MD5Win64="0123456789abcdef0123456789abcdef"/></item><item><enclosure sparkle:version="15.0.3"/></item></channel></rss>\n' >"$out/update_feed_fuzz/two_items"
printf '<RSS><Channel><ITEM><Enclosure sparkle:version="15.0.4"/></ITEM></Channel></RSS>' >"$out/update_feed_fuzz/skipped_any_case"

# server_description_fuzz: first line the host, the whole text the description.
mkdir -p "$out/server_description_fuzz"
printf 'cucm-pub.example.com\n<?xml version="1.0" encoding="UTF-8"?>\n<wsdl:definitions targetNamespace="http://schemas.cisco.com/ast/soap" xmlns:wsdl="http://schemas.xmlsoap.org/wsdl/" xmlns:wsdlsoap="http://schemas.xmlsoap.org/wsdl/soap/">\n  <wsdl:types/>\n  <wsdl:portType name="LogCollectionPort"/>\n  <wsdl:service name="LogCollectionPortTypeService">\n    <wsdl:port binding="impl:LogCollectionPortSoapBinding" name="LogCollectionPort">\n      <wsdlsoap:address location="http://cucm-internal:8080/logcollectionservice/services/LogCollectionPort"/>\n    </wsdl:port>\n  </wsdl:service>\n</wsdl:definitions>\n' >"$out/server_description_fuzz/wsdl"
printf '[fe80::1]\n<definitions><message/><service name="A"/><service name="B"/></definitions>' >"$out/server_description_fuzz/two_services_ipv6"

du -sh "$out"
