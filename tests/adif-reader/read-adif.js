'use strict';

// Reads an ADI file with tcadif, a strict ADIF reader (it checks every field's
// type and enumeration), one record at a time so that every fault is named,
// and prints what it read as JSON: { header, records, errors }. A record that
// fails is null in records and has its entry in errors. Besides tcadif's own
// checks: every byte is ASCII, every field is one tcadif knows (it ignores
// others silently) and nothing but white space stands between fields.
//
//   node read-adif.js FILE.adi

const fs = require('fs');
const { Field, Header, QSO, defs } = require('tcadif');

const known = new Set([...Object.keys(defs.header), ...Object.keys(defs.qso)]);
const bytes = fs.readFileSync(process.argv[2]);
const result = { header: null, records: [], errors: [] };

bytes.forEach((b, i) => {
    if (b > 126 && !(i < 3 && bytes[0] === 0xef && bytes[1] === 0xbb && bytes[2] === 0xbf)) {
        if (result.errors.length < 20) {
            result.errors.push({ record: null, error: `byte ${b} at offset ${i} is not ASCII` });
        }
    }
});

let text = bytes.toString('latin1');
let fields = [];
let inHeader = !text.replace(/^\xef\xbb\xbf/, '').startsWith('<');
const fail = (error, extra = {}) => result.errors.push({ record: result.records.length, error, ...extra });

for (;;) {
    const field = Field.parse(text);
    if (field === null) {
        break;
    }
    const skipped = text.slice(0, field.bytesConsumed).replace(/<[^>]*>[\s\S]*$/, '');
    if (!inHeader && skipped.trim() !== '') {
        fail('text outside a field', { text: skipped.trim() });
    }
    text = text.slice(field.bytesConsumed);
    if (field.fieldName === 'EOH' || field.fieldName === 'EOR') {
        const block = Object.fromEntries(fields);
        fields = [];
        try {
            if (field.fieldName === 'EOH') {
                result.header = new Header(block).toObject();
                inHeader = false;
            } else {
                result.records.push(new QSO(block).toObject());
            }
        } catch (e) {
            if (field.fieldName === 'EOR') {
                fail(e.message, { field: e.field, value: e.value });
                result.records.push(null);
            } else {
                result.errors.push({ record: null, error: `header: ${e.message}`, field: e.field, value: e.value });
            }
        }
        continue;
    }
    if (!known.has(field.fieldName)) {
        fail('unknown field', { field: field.fieldName });
    }
    fields.push(field.toEntry());
}
if (fields.length > 0 || text.trim() !== '') {
    fail('fields after the last record');
}
process.stdout.write(JSON.stringify(result));
